/*
 * Clears the image through AGG's renderer, then steps the suite; without a suite the image just
 * ends up white.
 */
#include "app/benchmark_step.h"

#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>

void run_benchmark_step(agg::rendering_buffer& image, benchmark_suite* suite,
                        render_target* target)
{
    agg::pixfmt_bgra32 pixels(image);
    agg::renderer_base<agg::pixfmt_bgra32> base(pixels);
    base.clear(agg::rgba8(255, 255, 255, 255));
    if (suite) suite->run_step(*target);
}
