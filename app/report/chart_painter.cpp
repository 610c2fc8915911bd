/*
 * Turns each shape into an AGG path, wraps it in converters where it needs dashes, a stroke or a
 * turn, and passes it to draw, which rasterizes it and blends it in one colour. The converters
 * refer to their source instead of copying it, so path and converters are locals that live until
 * draw returns. One text object serves measuring and labelling and keeps the string and size of
 * the last call.
 */
#include "app/report/chart_painter.h"

#include <cstdio>

#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

// Each layer points to the one before it: image must outlive the painter, and pixels, base and
// solid must stay declared in that order.
chart_painter::chart_painter(agg::rendering_buffer& image)
    : pixels(image), base(pixels), solid(base)
{
    text->flip(true); // glyphs are defined y up; the image's y points down
}

void chart_painter::abandon()
{
    rasterizer.abandon();
    scanline.abandon();
    text.abandon();
}

void chart_painter::clear()
{
    base.clear(agg::rgba8(255, 255, 255));
}

void chart_painter::rectangle(double x0, double y0, double x1, double y1, agg::rgba8 c)
{
    agg::path_storage p;
    p.move_to(x0, y0);
    p.line_to(x1, y0);
    p.line_to(x1, y1);
    p.line_to(x0, y1);
    p.close_polygon();
    draw(p, c);
}

void chart_painter::line(double x0, double y0, double x1, double y1, agg::rgba8 c)
{
    agg::path_storage p;
    p.move_to(x0, y0);
    p.line_to(x1, y1);
    agg::conv_stroke<agg::path_storage> s(p);
    s.width(1.0);
    draw(s, c);
}

void chart_painter::polyline(const double* xs, const double* ys, int count, double width,
                             agg::rgba8 c, double dash)
{
    // This also keeps xs[0] from being read when count is 0.
    if (count < 2) return;
    agg::path_storage p;
    p.move_to(xs[0], ys[0]);
    for (int i = 1; i < count; ++i) p.line_to(xs[i], ys[i]);
    if (dash > 0) {
        agg::conv_dash<agg::path_storage> dashed(p);
        dashed.add_dash(dash, dash);
        agg::conv_stroke<agg::conv_dash<agg::path_storage>> s(dashed);
        s.width(width);
        // Butt caps end a dash at its exact length; a wider cap would eat into the gaps.
        s.line_cap(agg::butt_cap);
        draw(s, c);
        return;
    }
    agg::conv_stroke<agg::path_storage> s(p);
    s.width(width);
    s.line_join(agg::round_join);
    draw(s, c);
}

void chart_painter::dot(double x, double y, double r, agg::rgba8 c)
{
    agg::ellipse e(x, y, r, r, 16);
    draw(e, c);
}

double chart_painter::text_width(const char* s, double height)
{
    text->size(height);
    text->text(s);
    return text->text_width();
}

void chart_painter::label(const char* s, double x, double y, double height, double align,
                          agg::rgba8 c, double weight)
{
    // The call also loads the string and size that outline draws below. A label 40 pixels wide at
    // x 100 with align 0.5 starts at 80.
    const double w = text_width(s, height);
    text->start_point(x - w * align, y);
    agg::conv_stroke<agg::gsv_text> outline(*text);
    outline.width(weight);
    outline.line_cap(agg::round_cap);
    outline.line_join(agg::round_join);
    draw(outline, c);
}

void chart_painter::label_up(const char* s, double x, double y, double height,
                             agg::rgba8 c, double weight)
{
    text->size(height);
    text->text(s);
    // Starting at the origin makes the rotation turn the text about its own start; the translation
    // then moves it to (x, y). In the reverse order the position would be rotated too.
    text->start_point(0, 0);
    // Quarter turn: the text's x axis points up the image, its y axis left.
    agg::trans_affine turn = agg::trans_affine_rotation(-agg::pi / 2);
    turn *= agg::trans_affine_translation(x, y);
    agg::conv_transform<agg::gsv_text> turned(*text, turn);
    agg::conv_stroke<agg::conv_transform<agg::gsv_text>> outline(turned);
    outline.width(weight);
    outline.line_cap(agg::round_cap);
    outline.line_join(agg::round_join);
    draw(outline, c);
}

void format_chart_tick(char* out, std::size_t size, double v)
{
    // The number of decimals follows the size of v: 20, 0.5 and 0.05 print in full, and 0.002
    // takes the last form. A value off such an axis loses digits: 1.2 prints as "1".
    std::snprintf(out, size,
                  v >= 1      ? "%.0f"
                  : v >= 0.1  ? "%.1f"
                  : v >= 0.01 ? "%.2f"
                              : "%.3g",
                  v);
}
