/*
 * Draws log-log line plots side by side into an image. draw_fill_curve_chart passes paint_chart to
 * draw_chart; paint_chart paints the title and legend, divides the remaining width evenly and
 * calls draw_panel for each panel. draw_panel must settle both axis ranges first, since every
 * later position goes through them, then draws grid, guide and curves in that order so the curves
 * end up on top.
 */
#include "bench/fill_curve_chart.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <vector>

#include "app/report/bar_chart.h"
#include "app/report/chart_painter.h"

namespace {

// Margins [pixels]: the title and legend on top, tick labels left of and
// below every panel, its x label under them.
const double top_margin = 84, bottom_margin = 56, left_margin = 70, right_margin = 20;
// The gap holds the next panel's y tick labels, so it is as wide as left_margin.
const double panel_gap = 70;

const agg::rgba8 ink(40, 40, 40), grid(222, 222, 222), faint_grid(240, 240, 240),
    guide(150, 150, 150);

struct log_range
{
    double low, high; // log10 of the axis ends

    // Interpolates linearly in log10(v), so v must be positive and high must differ from low. With
    // low -1 and high 1, v = 1 lands halfway. from may exceed to: y_of passes bottom first so that
    // larger values go up.
    double at(double v, double from, double to) const
    {
        return from + (std::log10(v) - low) / (high - low) * (to - from);
    }
};

void draw_panel(chart_painter& paint, const fill_curve_panel& panel, double left,
                double right, double top, double bottom)
{
    // y: whole decades around every positive value; x: the ticks' span with
    // a margin of a tenth of it on each side.
    double y_min = 0, y_max = 0, x_min = 0, x_max = 0;
    for (int32_t c = 0; c < panel.curve_count; ++c) {
        const fill_curve& curve = panel.curves[c];
        for (int32_t i = 0; i < curve.count; ++i) {
            // Written as a negated comparison so that NaN is skipped too. Zero can then serve
            // below as the mark for no value yet.
            if (!(curve.ms[i] > 0) || !(curve.x[i] > 0)) continue;
            if (y_min == 0 || curve.ms[i] < y_min) y_min = curve.ms[i];
            if (curve.ms[i] > y_max) y_max = curve.ms[i];
        }
    }
    // The x range comes from the ticks alone, which must be positive; curve points do not widen
    // it.
    for (int32_t t = 0; t < panel.tick_count; ++t) {
        if (x_min == 0 || panel.ticks[t] < x_min) x_min = panel.ticks[t];
        if (panel.ticks[t] > x_max) x_max = panel.ticks[t];
    }
    if (y_min == 0) y_min = 0.1, y_max = 1;
    if (x_min == 0) x_min = 1, x_max = 10;
    // Times from 0.3 to 45 ms give exponents -1 to 2, an axis from 0.1 to 100.
    log_range ys = {std::floor(std::log10(y_min)), std::ceil(std::log10(y_max))};
    // If every time is the same exact power of ten, floor and ceil agree; without this the mapping
    // would divide by zero.
    if (ys.high <= ys.low) ys.high = ys.low + 1;
    const double x_span = std::log10(x_max) - std::log10(x_min);
    // A single tick has no span, so it gets half a decade on each side.
    const double x_pad = x_span > 0 ? x_span * 0.1 : 0.5;
    const log_range xs = {std::log10(x_min) - x_pad, std::log10(x_max) + x_pad};
    auto x_of = [&](double v) { return xs.at(v, left, right); };
    auto y_of = [&](double v) { return ys.at(v, bottom, top); };

    paint.label(panel.title, left, top - 10, 11, 0, ink, 1.3);
    char tick[32];
    for (double d = ys.low; d <= ys.high; ++d) {
        for (double m : {1.0, 2.0, 5.0}) {
            // The top decade gets only its 1 line; 2 and 5 would lie above the panel.
            if (d == ys.high && m > 1) break;
            const double v = m * std::pow(10.0, d);
            // The half pixel centres a thin line on one pixel row instead of spreading it over
            // two.
            const double y = std::floor(y_of(v)) + 0.5;
            paint.line(left, y, right, y, m == 1 ? grid : faint_grid);
            paint.line(left - 5, y, left, y, ink);
            format_chart_tick(tick, sizeof tick, v);
            paint.label(tick, left - 8, y + 4, 9, 1, ink);
        }
    }
    for (int32_t t = 0; t < panel.tick_count; ++t) {
        const double x = std::floor(x_of(panel.ticks[t])) + 0.5;
        paint.line(x, top, x, bottom, grid);
        paint.line(x, bottom, x, bottom + 5, ink);
        paint.label(panel.tick_labels[t], x, bottom + 18, 9, 0.5, ink);
    }
    paint.line(left + 0.5, top, left + 0.5, bottom, ink);
    paint.line(left, bottom + 0.5, right, bottom + 0.5, ink);
    paint.label(panel.x_label, (left + right) / 2, bottom + 40, 10, 0.5, ink, 1.1);

    // The slope-1 guide: time proportional to x from the first curve's first
    // point, across the panel (clipped to it by hand on the y axis).
    if (panel.curve_count > 0 && panel.curves[0].count > 0 && panel.curves[0].ms[0] > 0) {
        const double x0 = panel.curves[0].x[0], y0 = panel.curves[0].ms[0];
        double gx[2] = {x_min, x_max};
        double gy[2] = {y0 * x_min / x0, y0 * x_max / x0};
        const double y_top = std::pow(10.0, ys.high), y_bottom = std::pow(10.0, ys.low);
        for (int i = 0; i < 2; ++i) {
            // An end beyond the axis slides along the guide to where it meets the limit, keeping
            // the slope. From x0 = 100, y0 = 2 with y_top = 100, an end at x = 10000 (200 ms)
            // moves to x = 5000.
            if (gy[i] > y_top) gx[i] = x0 * y_top / y0, gy[i] = y_top;
            if (gy[i] < y_bottom) gx[i] = x0 * y_bottom / y0, gy[i] = y_bottom;
        }
        const double px[2] = {x_of(gx[0]), x_of(gx[1])};
        const double py[2] = {y_of(gy[0]), y_of(gy[1])};
        paint.polyline(px, py, 2, 1.0, guide, 2);
    }

    std::vector<double> px, py;
    for (int32_t c = 0; c < panel.curve_count; ++c) {
        const fill_curve& curve = panel.curves[c];
        px.clear();
        py.clear();
        for (int32_t i = 0; i < curve.count; ++i) {
            // The same test as in the range scan, so each plotted time lies within the y axis. The
            // line joins the neighbours of a skipped point directly.
            if (!(curve.ms[i] > 0) || !(curve.x[i] > 0)) continue;
            px.push_back(x_of(curve.x[i]));
            py.push_back(y_of(curve.ms[i]));
        }
        // Same index as in the legend loop, which keeps curve and legend colours matched.
        const agg::rgba8 colour = bar_chart_color(curve.filler);
        paint.polyline(px.data(), py.data(), int(px.size()), 2.0, colour,
                       curve.dashed ? 6 : 0);
        for (size_t i = 0; i < px.size(); ++i) paint.dot(px[i], py[i], 3.0, colour);
    }
}

void paint_chart(chart_painter& paint, agg::rendering_buffer& image,
                 const fill_curve_chart_data& data)
{
    paint.clear();
    paint.label(data.title, left_margin, 24, 12, 0, ink, 1.4);
    double x = left_margin;
    for (int32_t f = 0; f < data.filler_count; ++f) {
        const double lx[2] = {x, x + 24}, ly[2] = {47, 47};
        paint.polyline(lx, ly, 2, 2.0, bar_chart_color(f));
        paint.label(data.filler_names[f], x + 30, 52, 10, 0, ink, 1.1);
        // Advances by sample and space (30), measured text and a gap of 28: a name 50 pixels wide
        // moves x by 108.
        x += 30 + paint.text_width(data.filler_names[f], 10) + 28;
    }
    const double sx[2] = {x, x + 24}, sy[2] = {47, 47};
    paint.polyline(sx, sy, 2, 2.0, ink);
    paint.label("non-zero", x + 30, 52, 10, 0, ink, 1.1);
    x += 30 + paint.text_width("non-zero", 10) + 28;
    const double dx[2] = {x, x + 24};
    paint.polyline(dx, sy, 2, 2.0, ink, 6);
    paint.label("even-odd", x + 30, 52, 10, 0, ink, 1.1);
    x += 30 + paint.text_width("even-odd", 10) + 28;
    const double gx[2] = {x, x + 24};
    paint.polyline(gx, sy, 2, 1.0, guide, 2);
    paint.label("time proportional to x", x + 30, 52, 10, 0, ink, 1.1);

    const double width = image.width(), height = image.height();
    // At least 1, so a chart without panels does not divide by zero.
    const int32_t n = data.panel_count > 0 ? data.panel_count : 1;
    // At width 1120 two panels get (1120 - 70 - 20 - 70) / 2 = 480 pixels each, starting at 70 and
    // 620.
    const double panel_width =
        (width - left_margin - right_margin - (n - 1) * panel_gap) / n;
    for (int32_t p = 0; p < data.panel_count; ++p) {
        const double left = left_margin + p * (panel_width + panel_gap);
        draw_panel(paint, data.panels[p], left, left + panel_width, top_margin,
                   height - bottom_margin);
    }
}

} // namespace

bool draw_fill_curve_chart(agg::rendering_buffer& image,
                           const fill_curve_chart_data& data)
{
    return draw_chart(image, data, paint_chart);
}
