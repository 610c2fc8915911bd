#include "app/results_overlay.h"

#include "agg_conv_stroke.h"
#include "agg_gsv_text.h"
#include "agg_pixfmt_rgba.h"
#include "agg_rasterizer_scanline_aa.h"
#include "agg_renderer_base.h"
#include "agg_renderer_scanline.h"
#include "agg_scanline_p.h"

#include <new>

#include "fillers/agg/agg_guarded.h"

#include "app/overlay_text.h"
#include "harness/benchmark_suite.h"

namespace {
// Glyph height in pixels; a width of 0 makes gsv_text follow the height.
constexpr double overlay_text_height = 8.0;
constexpr double overlay_stroke_width = 1.0;
} // namespace

bool draw_results_overlay(agg::rendering_buffer& buffer, const benchmark_suite& suite)
{
    typedef agg::renderer_base<agg::pixfmt_bgra32> base_type;
    agg::pixfmt_bgra32 pixf(buffer);
    base_type base(pixf);
    agg::renderer_scanline_aa_solid<base_type> ren(base);
    ren.color(agg::rgba8(255, 0, 0, 255));
    agg_guarded<agg::scanline_p8> sl;

    agg_guarded<agg::gsv_text> text;
    // Glyphs are defined y up; the buffer's y points down.
    text->flip(true);
    text->size(overlay_text_height);
    agg::conv_stroke<agg::gsv_text> outline(*text);
    outline.width(overlay_stroke_width);
    outline.line_cap(agg::round_cap);
    agg_guarded<agg::rasterizer_scanline_aa<>> ras;

    const int32_t n = suite.started_count();
    if (n <= 0) return true;
    const int32_t y0 = overlay_first_baseline(n);
    char line[overlay_line_capacity];
    for (int32_t s = 0; s < n; ++s) {
        const char* filler_name = suite.slot_filler_name(s);
        const char* test_name = suite.slot_test_name(s);
        // A slot without a name keeps its place: later lines do not move up.
        if (!filler_name || !test_name) continue;
        const float average =
            overlay_average_ms(suite.slot_elapsed_us(s), suite.slot_run_count(s));
        if (!format_overlay_line(line, sizeof line, filler_name, test_name, average))
            continue;
        text->start_point(overlay_line_x, y0 + overlay_line_step * s);
        try {
            text->text(line);
            ras->reset();
            ras->add_path(outline, 0);
            agg::render_scanlines(*ras, *sl, ren);
        } catch (const std::bad_alloc&) {
            // new[] in gsv_text::text, in conv_stroke's and the rasterizer's
            // blocks (add_path), in sorting the cells or scanline_p8::reset.
            text.abandon();
            ras.abandon();
            sl.abandon();
            return false;
        }
    }
    return true;
}
