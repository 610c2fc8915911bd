#include "app/benchmark_app.h"

#include "agg_pixfmt_rgba.h"
#include "agg_renderer_base.h"

#include <new>

#include "app/benchmark_step.h"
#include "app/benchmark_wiring.h"
#include "app/results_overlay.h"
#include "harness/address_space.h"

namespace {

const agg::rgba8 opaque_white(255, 255, 255, 255);

// Room the window needs beyond what the benchmark holds [bytes]: its buffer
// (1.2 MB at 640 x 480) and Xlib's and xcb's own allocations while it runs.
// When one of those fails, xcb can wait forever for a reply it could not
// take in, so a window opens only with this much address space left.
const std::size_t window_reserve = std::size_t(4) << 20;

void clear_white(agg::rendering_buffer& buffer)
{
    agg::pixfmt_bgra32 pixf(buffer);
    agg::renderer_base<agg::pixfmt_bgra32> base(pixf);
    base.clear(opaque_white);
}

} // namespace

benchmark_app::benchmark_app() : agg::platform_support(agg::pix_format_bgra32, false)
{
    try {
        create_img(0, benchmark_image_width, benchmark_image_height);
    } catch (const std::bad_alloc&) {
        // new[] of the image's pixels in the platform's create_img. Image 0
        // then has no pixel buffer: frames clear nothing and skip the copy.
    }
    // The filler binds to image 0 here, once: the image must already have
    // its final size. Without memory for the image or the test set, suite
    // stays null.
    if (rbuf_img(0).buf()) wire_benchmark(rbuf_img(0), kit, suite);
    // The X11 layer never calls on_post_draw, and in wait mode it blocks for
    // the next X event after every frame. Out of wait mode it calls on_idle
    // whenever no event is pending; requesting the next frame there gives
    // one frame per loop pass, each shown before the next is drawn, with
    // input and resizes handled in between.
    wait_mode(false);
}

benchmark_app::benchmark_app(const filler_descriptor& descriptor, const test_definition* list,
                             int32_t test_count)
    : agg::platform_support(agg::pix_format_bgra32, false)
{
    try {
        create_img(0, benchmark_image_width, benchmark_image_height);
    } catch (const std::bad_alloc&) {
        // As in the constructor above: no image, no suite.
    }
    if (rbuf_img(0).buf())
        wire_benchmark(rbuf_img(0), descriptor, list, test_count, kit, suite);
    wait_mode(false); // frames back to back, as above
}

benchmark_app::~benchmark_app()
{
    // Runs after the platform's run() has freed the image and window
    // buffers: nothing released here may touch their pixels.
    release_benchmark(kit, suite);
}

int benchmark_app::run_window()
{
    caption(benchmark_caption);
    if (!address_space_left(window_reserve)) return 1;
    try {
        if (!init(benchmark_image_width, benchmark_image_height, agg::window_resize))
            return 1;
    } catch (const std::bad_alloc&) {
        // new[] of the window buffer in the platform's init.
        return 1;
    }
    try {
        return run();
    } catch (const std::bad_alloc&) {
        // new[] of a new window buffer in the platform's resize handling:
        // the window cannot be kept.
        return 1;
    }
}

void benchmark_app::on_resize(int, int)
{
    clear_white(rbuf_window());
}

void benchmark_app::on_idle()
{
    force_redraw();
}

void benchmark_app::on_draw()
{
    run_benchmark_step(rbuf_img(0), suite, benchmark_target(kit));
    copy_img_to_window(0);
    if (suite) draw_overlay(); // without memory for it, the frame goes without
}

void benchmark_app::on_post_draw(void*)
{
    force_redraw();
}

void benchmark_app::draw_overlay()
{
    draw_results_overlay(rbuf_window(), *suite);
}
