/*
 * Measures how far drawn BGRA frames lie from exact ones. exact_frames::compute fills each test
 * with the exact filler at the first and the last run's matrix and composes the coverage into ink
 * held as doubles, where 0 is white and 1 is full ink. frame() returns pointers into that storage,
 * valid until the next compute or the object's destruction. measure_frame, draw_error_image and
 * measure_pixel_errors convert both sides to levels from 0 to 255 with read_inks and judge a pixel
 * by worst_error; merge_worse folds the figures of several frames into one.
 */
#include "app/report/accuracy_pass.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "fillers/exact/exact_filler.h"
#include "fillers/exact/exact_filler_kit.h"
#include "harness/test_case.h"
#include "polygons/polygon_test_set.h"

exact_frames::~exact_frames()
{
    delete[] frames;
    delete[] starts;
    delete[] channel_counts;
}

namespace {

// True when every paint of the test has equal red, green and blue.
bool grey_test(const test_definition& test)
{
    for (int32_t i = 0; i < test.shape_count; ++i) {
        const argb_color c = test.colors[i];
        const uint32_t r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
        if (r != g || g != b) return false;
    }
    return true;
}

// Blends one shape's coverage, rows [first, end), with the paint's inks
// (blue, green, red) into frame, whose pixels have channels inks.
void composite(double* frame, int channels, const double* coverage, int width,
               int32_t first, int32_t end, const double paint[3])
{
    // Only the rows the filler reports are visited; the frame keeps its ink elsewhere.
    for (int32_t y = first; y < end; ++y) {
        const double* c = coverage + size_t(y) * size_t(width);
        double* ink = frame + size_t(y) * size_t(width) * size_t(channels);
        for (int x = 0; x < width; ++x) {
            const double a = c[x];
            if (a == 0) continue;
            double* p = ink + size_t(x) * size_t(channels);
            // Moves the ink towards the paint by the coverage: full ink at coverage 0.5 takes 0 to
            // 0.5, and a second such shape takes it to 0.75. Shapes must therefore come in drawing
            // order. With one channel only paint[0] is used, which is enough because a grey paint
            // has three equal inks.
            for (int k = 0; k < channels; ++k) p[k] += (paint[k] - p[k]) * a;
        }
    }
}

} // namespace

bool exact_frames::compute(int32_t last_run, int width, int height)
{
    return compute(polygon_test_definitions(), polygon_test_count, last_run, width, height);
}

// Lays out the storage, fills and composes two frames per test, and takes over the new arrays only
// when all of it worked. After a failure the object holds no tests.
bool exact_frames::compute(const test_definition* list, int32_t count, int32_t last_run,
                           int width, int height)
{
    const auto start = std::chrono::steady_clock::now();
    // The old frames go before the new ones are allocated, so the two large blocks never exist
    // together.
    delete[] frames;
    delete[] starts;
    delete[] channel_counts;
    frames = nullptr;
    starts = nullptr;
    channel_counts = nullptr;
    tests = 0;
    const size_t pixels = size_t(width) * size_t(height);
    // The extra element keeps the arrays non-empty for a count of 0. nothrow turns lack of memory
    // into a null that the checks below catch.
    size_t* offsets = new (std::nothrow) size_t[size_t(count) + 1];
    int* channels = new (std::nothrow) int[size_t(count) + 1];
    size_t total = 0;
    for (int32_t t = 0; offsets && channels && t < count; ++t) {
        channels[t] = grey_test(list[t]) ? 1 : 3;
        offsets[t] = total;
        // Two frames per test, stored one after the other. At 640 x 480 a grey test takes 2 *
        // 307200 = 614400 doubles and a coloured one 1843200, so a coloured test after a grey one
        // starts at 614400.
        total += 2 * pixels * size_t(channels[t]);
    }
    // The reference draws into an image of its own: the report's image is
    // the benchmark's, and the composed frames are what is kept.
    unsigned char* scratch =
        new (std::nothrow) unsigned char[pixels * bgra_image::bytes_per_pixel + 1];
    double* out = offsets && channels ? new (std::nothrow) double[total + 1] : nullptr;
    filler_kit* kit = nullptr;
    benchmark_suite* suite = nullptr;
    bool ok = scratch && out;
    if (ok) {
        kit = exact_filler_descriptor.create(
            {scratch, width, height, width * bgra_image::bytes_per_pixel});
        ok = kit != nullptr;
    }
    if (ok) {
        // The suite is used for its built paths, paints and rules and as the filler's owner; its
        // steps are never run here.
        suite = build_test_suite(kit->builder(), list, count,
                                 std::unique_ptr<filler>(kit->take_filler()),
                                 exact_filler_descriptor.name);
        ok = suite != nullptr;
    }
    if (ok) {
        // The cast holds because the suite's only filler came from exact_filler_descriptor's kit.
        // The concrete type is needed for the coverage accessors, which are read after each fill.
        exact_filler& reference = *static_cast<exact_filler*>(suite->fillers[0]);
        for (int32_t t = 0; ok && t < count; ++t) {
            const test_case& test = *suite->tests[t];
            for (int frame = 0; ok && frame < 2; ++frame) {
                double* ink = out + offsets[t] + size_t(frame) * pixels * size_t(channels[t]);
                // Zero ink is the white background the shapes are blended onto.
                std::fill(ink, ink + pixels * size_t(channels[t]), 0.0);
                // Frame 0 uses run 0's matrix and frame 1 that of last_run.
                const matrix_f m = polygon_test_matrix(frame ? last_run : 0);
                for (int32_t i = 0; ok && i < test.shape_count; ++i) {
                    reference.fill(kit->target(), *test.paths[i], *test.paints[i],
                                   test.rules[i], m);
                    // A fill that left no coverage buffer counts as failed too, and one failed
                    // shape discards the whole computation.
                    ok = !reference.fill_failed() && reference.coverage();
                    if (!ok) break;
                    const argb_color c = list[t].colors[i];
                    // Ink is the complement of the colour, in blue, green, red order like the
                    // pixel bytes: pure red becomes {1, 1, 0}.
                    const double paint[3] = {1.0 - double(c & 0xff) / 255.0,
                                             1.0 - double((c >> 8) & 0xff) / 255.0,
                                             1.0 - double((c >> 16) & 0xff) / 255.0};
                    composite(ink, channels[t], reference.coverage(), width,
                              reference.coverage_first_row(), reference.coverage_end_row(),
                              paint);
                }
            }
        }
    }
    delete suite; // the reference filler before its kit's target
    delete kit;
    delete[] scratch;
    // The arrays are still local here, and any of them may be null, which delete[] accepts.
    if (!ok) {
        delete[] out;
        delete[] offsets;
        delete[] channels;
        return false;
    }
    frames = out;
    starts = offsets;
    channel_counts = channels;
    tests = count;
    frame_width = width;
    frame_height = height;
    elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                           start)
                     .count();
    return true;
}

exact_frame exact_frames::frame(int32_t test, bool last) const
{
    // An unknown test, or an object without computed frames, gives a default exact_frame instead
    // of an out-of-range pointer.
    if (!frames || test < 0 || test >= tests) return exact_frame();
    const size_t pixels = size_t(frame_width) * size_t(frame_height);
    const int channels = channel_counts[test];
    // The last run's frame follows the first directly, pixels * channels doubles further on.
    return {frames + starts[test] + (last ? pixels * size_t(channels) : 0), channels};
}

// Single-channel frames only: a coloured test has three inks per pixel, which cannot be read as
// one coverage value, so it gives null.
const double* exact_frames::coverage(int32_t test, bool last) const
{
    const exact_frame f = frame(test, last);
    return f.channels == 1 ? f.ink : nullptr;
}

namespace {

// The drawn and the exact ink of one pixel's blue, green and red [levels].
struct pixel_inks
{
    double drawn[3];
    double exact[3];
};

inline void read_inks(const uint8_t* bgra, const exact_frame& exact, size_t pixel,
                      pixel_inks& out)
{
    // A white byte of 255 is ink 0 and a black one 255. The alpha byte is not read.
    for (int k = 0; k < 3; ++k) out.drawn[k] = 255.0 - double(bgra[k]);
    if (exact.channels == 1) {
        out.exact[0] = out.exact[1] = out.exact[2] = exact.ink[pixel] * 255.0;
    } else {
        const double* p = exact.ink + pixel * 3;
        for (int k = 0; k < 3; ++k) out.exact[k] = p[k] * 255.0;
    }
}

// The signed error of the pixel's worst channel [levels].
inline double worst_error(const pixel_inks& p)
{
    // Keeps the sign, positive where too much ink was drawn. On equal magnitudes the earlier
    // channel wins: errors of -3, 2 and 3 give -3.
    double worst = 0;
    for (int k = 0; k < 3; ++k) {
        const double e = p.drawn[k] - p.exact[k];
        if (std::fabs(e) > std::fabs(worst)) worst = e;
    }
    return worst;
}

} // namespace

// Both frames must have the same size. The image is read through row_ptr, which follows its
// stride, while the exact ink is packed without row padding.
accuracy_figures measure_frame(const agg::rendering_buffer& image, const exact_frame& exact)
{
    accuracy_figures f;
    f.measured = true;
    const int width = int(image.width()), height = int(image.height());
    double area = 0, exact_area = 0, abs_sum = 0;
    int64_t touched = 0;
    pixel_inks p;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = image.row_ptr(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgra = row + x * bgra_image::bytes_per_pixel;
            read_inks(bgra, exact, size_t(y) * size_t(width) + size_t(x), p);
            const double mine = pixel_coverage_levels(bgra);
            // One channel's ink as it is: the grey frames' area is the
            // coverage's own.
            const double want = exact.channels == 1
                                    ? p.exact[0]
                                    : (p.exact[0] + p.exact[1] + p.exact[2]) / 3.0;
            area += mine;
            exact_area += want;
            // Pixels blank in both frames are left out, so the mean covers just the touched ones
            // and does not shrink as the empty background grows.
            if (mine == 0 && want == 0) continue;
            const double e = std::fabs(worst_error(p));
            ++touched;
            abs_sum += e;
            if (e > f.max_abs_error) f.max_abs_error = e;
            if (e > 16) ++f.pixels_off_16;
        }
    }
    // Signed, in percent of the exact area: 1010 against 1000 gives 1.0. An empty exact frame
    // gives 0 to avoid dividing by zero.
    f.area_error_pct = exact_area > 0 ? (area - exact_area) / exact_area * 100.0 : 0.0;
    f.mean_abs_error = touched > 0 ? abs_sum / double(touched) : 0.0;
    return f;
}

// Each figure is compared on its own, so the result can mix figures from different frames. The
// area error is compared by magnitude but keeps its sign: -0.5 replaces 0.3.
void merge_worse(accuracy_figures& into, const accuracy_figures& frame)
{
    if (!frame.measured) return;
    if (!into.measured) {
        into = frame;
        return;
    }
    if (std::fabs(frame.area_error_pct) > std::fabs(into.area_error_pct))
        into.area_error_pct = frame.area_error_pct;
    if (frame.mean_abs_error > into.mean_abs_error)
        into.mean_abs_error = frame.mean_abs_error;
    if (frame.max_abs_error > into.max_abs_error)
        into.max_abs_error = frame.max_abs_error;
    if (frame.pixels_off_16 > into.pixels_off_16)
        into.pixels_off_16 = frame.pixels_off_16;
}

void draw_exact_image(const exact_frame& exact, agg::rendering_buffer& out)
{
    const int width = int(out.width()), height = int(out.height());
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.row_ptr(y);
        for (int x = 0; x < width; ++x) {
            const size_t pixel = size_t(y) * size_t(width) + size_t(x);
            uint8_t* p = row + x * bgra_image::bytes_per_pixel;
            for (int k = 0; k < 3; ++k) {
                const double ink = exact.channels == 1 ? exact.ink[pixel]
                                                       : exact.ink[pixel * 3 + size_t(k)];
                // Rounded to the nearest level: ink 0.25 gives 191.25, stored as 191.
                p[k] = uint8_t(std::lround(255.0 * (1.0 - ink)));
            }
            p[3] = 255;
        }
    }
}

// White means no error, red too much ink and blue too little. The loops run over out's size, which
// image and exact must share.
void draw_error_image(const agg::rendering_buffer& image, const exact_frame& exact,
                      agg::rendering_buffer& out)
{
    const int width = int(out.width()), height = int(out.height());
    pixel_inks inks;
    for (int y = 0; y < height; ++y) {
        const uint8_t* drawn = image.row_ptr(y);
        uint8_t* row = out.row_ptr(y);
        for (int x = 0; x < width; ++x) {
            read_inks(drawn + x * bgra_image::bytes_per_pixel, exact,
                      size_t(y) * size_t(width) + size_t(x), inks);
            const double error = worst_error(inks);
            // Four times the error makes small ones visible, at full strength from 63.75 levels.
            // An error of 10 gives strength 40 and fade 215, so the pixel is B 215, G 215, R 255.
            const double strength = std::fmin(255.0, std::fabs(error) * 4.0);
            const uint8_t fade = uint8_t(std::lround(255.0 - strength));
            uint8_t* p = row + x * bgra_image::bytes_per_pixel; // B, G, R, A
            p[0] = error > 0 ? fade : 255;
            p[1] = fade;
            p[2] = error < 0 ? fade : 255;
            p[3] = 255;
        }
    }
}

// Writes one unsigned error per pixel, in levels, row after row without padding; errors must have
// room for width * height floats.
void measure_pixel_errors(const agg::rendering_buffer& image, const exact_frame& exact,
                          float* errors)
{
    const int width = int(image.width()), height = int(image.height());
    pixel_inks inks;
    for (int y = 0; y < height; ++y) {
        const uint8_t* drawn = image.row_ptr(y);
        for (int x = 0; x < width; ++x) {
            const size_t pixel = size_t(y) * size_t(width) + size_t(x);
            read_inks(drawn + x * bgra_image::bytes_per_pixel, exact, pixel, inks);
            errors[pixel] = float(std::fabs(worst_error(inks)));
        }
    }
}
