// chart_painter: what the report's charts draw with, over a BGRA image
// through AGG: filled rectangles, hairlines and wider lines, and stroked
// text in AGG's built-in vector font (gsv_text), measured and aligned.
//
// Units: pixels, y down; text heights in pixels of a capital letter. Any
// drawing call may throw std::bad_alloc from AGG's new[]; draw_chart catches
// it and abandons the painter before it is destroyed (agg_guarded.h).
#ifndef APP_REPORT_CHART_PAINTER_H
#define APP_REPORT_CHART_PAINTER_H

#include <cstddef>
#include <new>

#include <agg_color_rgba.h>
#include <agg_gsv_text.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>

#include "fillers/agg/agg_guarded.h"

class chart_painter
{
public:
    explicit chart_painter(agg::rendering_buffer& image);
    chart_painter(const chart_painter&) = delete;
    chart_painter& operator=(const chart_painter&) = delete;

    // After AGG threw std::bad_alloc from a drawing call: the objects that
    // call may have grown are never touched again.
    void abandon();

    // The whole image in opaque white.
    void clear();

    void rectangle(double x0, double y0, double x1, double y1, agg::rgba8 c);

    // A 1-pixel line; place it on pixel centres (n + 0.5) to keep it sharp.
    void line(double x0, double y0, double x1, double y1, agg::rgba8 c);

    // An open line through count points, width pixels wide, with round
    // joins; dashed (dash pixels on, as many off) when dash > 0.
    void polyline(const double* xs, const double* ys, int count, double width,
                  agg::rgba8 c, double dash = 0);

    // A filled disc of radius r.
    void dot(double x, double y, double r, agg::rgba8 c);

    double text_width(const char* s, double height);

    // align: 0 left, 0.5 centre, 1 right of x; y is the baseline.
    void label(const char* s, double x, double y, double height, double align,
               agg::rgba8 c, double weight = 1.0);

    // Text reading upwards from (x, y), its baseline on the vertical through
    // x and its letters' tops to the left of it: for narrow bars.
    void label_up(const char* s, double x, double y, double height, agg::rgba8 c,
                  double weight = 1.0);

private:
    template <class Source> void draw(Source& source, agg::rgba8 c)
    {
        rasterizer->reset();
        rasterizer->add_path(source);
        solid.color(c);
        agg::render_scanlines(*rasterizer, *scanline, solid);
    }

    typedef agg::pixfmt_bgra32 pixfmt_type;
    typedef agg::renderer_base<pixfmt_type> base_type;

    pixfmt_type pixels;
    base_type base;
    agg::renderer_scanline_aa_solid<base_type> solid;
    agg_guarded<agg::rasterizer_scanline_aa<>> rasterizer;
    agg_guarded<agg::scanline_p8> scanline;
    agg_guarded<agg::gsv_text> text;
};

// Runs paint(painter, image, data) over a painter of image: false when AGG
// ran out of memory (new[] in path_storage and conv_stroke's vertex blocks,
// the rasterizer's cells, scanline_p8's arrays, gsv_text's buffer), with the
// image partly drawn.
template <class Data>
bool draw_chart(agg::rendering_buffer& image, const Data& data,
                void (*paint)(chart_painter&, agg::rendering_buffer&, const Data&))
{
    chart_painter painter(image);
    try {
        paint(painter, image, data);
    } catch (const std::bad_alloc&) {
        painter.abandon();
        return false;
    }
    return true;
}

// "0.05", "2", "100": a tick value of a 1-2-5 axis without trailing zeros.
void format_chart_tick(char* out, std::size_t size, double v);

#endif
