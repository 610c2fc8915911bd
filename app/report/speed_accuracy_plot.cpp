/*
 * Builds the plot as one string in two stages. The first keeps the filler and test pairs that can
 * be plotted and finds the range of their ratios and errors; the second makes both axes from that
 * range and appends the markup. Grid and filled circles take their positions from the same two
 * axes, so they line up. SVG paints in document order, so the grid comes first, then the frame,
 * and the points on top. Numbers pass through a small printf helper, while names are escaped and
 * concatenated. No state is kept between calls.
 */
#include "app/report/speed_accuracy_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/report/bar_chart.h"
#include "app/report/html_escape.h"

namespace {

// The plotting frame inside the SVG [CSS pixels]; the legend takes the right
// margin.
const double frame_left = 70, frame_top = 40;
const double frame_right = speed_accuracy_plot_width - 190;
const double frame_bottom = speed_accuracy_plot_height - 60;

struct plot_point
{
    // Indexes into the layout's filler_names and test_names; filler also picks the colour.
    int32_t filler, test;
    double ratio, error; // error 0: drawn on the bottom edge
};

// A logarithmic axis: ticks on the whole decades [first, last] that span
// the values (at least one), drawn over [low, high] (decades, padded so
// that no point sits on the frame).
struct log_axis
{
    double first, last, low, high;

    // Both values must be above 0, as log10 has no finite result otherwise. Values 0.8 to 3 give
    // first -1 and last 1, a pad of 0.08, and so low -1.08 and high 1.08.
    log_axis(double low_value, double high_value)
    {
        first = std::floor(std::log10(low_value));
        last = std::ceil(std::log10(high_value));
        // When both values are the same power of ten, floor and ceil agree: 1 to 1 gives 0 and 0.
        // Widening to one decade keeps place() from dividing by zero.
        if (last <= first) last = first + 1;
        const double pad = 0.04 * (last - first);
        low = first - pad;
        high = last + pad;
    }

    // v's position between from (at low) and to (at high).
    double place(double v, double from, double to) const
    {
        // With low -1.08 and high 1.08, v = 1 lies halfway: between 70 and 630 it lands on 350.
        // Passing the larger coordinate as from reverses the direction, which the y axis uses.
        return from + (std::log10(v) - low) / (high - low) * (to - from);
    }
};

// The pattern may hold at most three conversions, all for doubles; surplus arguments are ignored.
// Output beyond 255 characters is cut off, so long tags are put together from several calls and
// names never pass through here.
std::string svg_text(const char* pattern, double a, double b = 0, double c = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

std::string color_of(int32_t filler)
{
    const agg::rgba8 c = bar_chart_color(filler);
    // Seven characters of #rrggbb and the terminating null fill this exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(c.r), unsigned(c.g),
                  unsigned(c.b));
    return text;
}

std::string name_of(const char* name)
{
    return html_escape(name ? name : "");
}

// %g drops trailing zeros and keeps six significant digits, so a tick reads 0.05 or 20 even if pow
// was off in the last bits.
std::string tick_label(double v)
{
    return svg_text("%g", v);
}

} // namespace

std::string speed_accuracy_svg(const result_layout& layout,
                               const benchmark_result* results, int32_t reference)
{
    const int32_t tests = layout.test_count, fillers = layout.filler_count;
    // An index out of range falls back to the first filler, which the axis caption then names too.
    if (reference < 0 || reference >= fillers) reference = 0;
    std::vector<plot_point> points;
    // The ratios start at 1 so that the x axis includes the reference's own position, even if
    // every other filler is faster or slower. error_low starts at infinity so that the first
    // positive error replaces it.
    double ratio_low = 1, ratio_high = 1, error_low = HUGE_VAL, error_high = 0;
    for (int32_t f = 0; f < fillers; ++f) {
        for (int32_t t = 0; t < tests; ++t) {
            // Results lie filler by filler, with one entry per test: with 6 tests, filler 2's test
            // 3 is entry 15.
            const benchmark_result& r = results[f * tests + t];
            const benchmark_result& base = results[reference * tests + t];
            // Written as !(median > 0) so that a NaN is rejected along with 0. Both medians must
            // be positive, since one is the divisor and the ratio's logarithm is taken. The
            // reference needs no accuracy of its own here.
            if (r.note || base.note || !r.accuracy.measured || !(r.stats.median > 0) ||
                !(base.stats.median > 0))
                continue;
            const double ratio = r.stats.median / base.stats.median;
            const double error = r.accuracy.mean_abs_error;
            points.push_back({f, t, ratio, error});
            ratio_low = std::min(ratio_low, ratio);
            ratio_high = std::max(ratio_high, ratio);
            // A zero error keeps its point but stays out of the range, as its logarithm would be
            // minus infinity.
            if (error > 0) {
                error_low = std::min(error_low, error);
                error_high = std::max(error_high, error);
            }
        }
    }
    // No positive error was found, so error_low is still infinite and would spoil the axis; one
    // plain decade stands in.
    if (error_high == 0) error_low = 0.1, error_high = 1;
    const log_axis x_axis(ratio_low, ratio_high), y_axis(error_low, error_high);

    std::string svg = svg_text("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" "
                               "height=\"%g\" viewBox=\"0 0 %g ",
                               speed_accuracy_plot_width, speed_accuracy_plot_height,
                               speed_accuracy_plot_width) +
                      svg_text("%g\" class=\"plot\" role=\"img\" aria-label=\"time ratio "
                               "against mean error\">\n",
                               speed_accuracy_plot_height);
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    svg +=
        "<text x=\"" + svg_text("%g", frame_left) +
        "\" y=\"22\" font-size=\"14\" font-weight=\"bold\">Time ratio against mean "
        "error per test (both logarithmic): nearest the lower left corner wins</text>\n";
    // Grid and tick labels at 1, 2 and 5 of every decade.
    for (int axis = 0; axis < 2; ++axis) {
        const log_axis& scale = axis == 0 ? x_axis : y_axis;
        const double first = scale.first, last = scale.last;
        // Whole numbers held in a double step exactly, so the loop does reach last.
        for (double d = first; d <= last; ++d) {
            for (const double m : {1.0, 2.0, 5.0}) {
                const double v = m * std::pow(10.0, d);
                // The last decade closes the axis: only its 1 is drawn, as its 2 and 5 lie beyond
                // the range.
                if (d == last && m > 1) break;
                const std::string stroke = m == 1 ? "#bbb" : "#e4e4e4";
                if (axis == 0) {
                    const double x = scale.place(v, frame_left, frame_right);
                    svg += svg_text("<line x1=\"%.1f\" y1=\"%g\" x2=\"%.1f\" ", x,
                                    frame_top, x) +
                           svg_text("y2=\"%g\" stroke=\"", frame_bottom) + stroke +
                           "\"/>\n";
                    // Over more than two decades the labels at 2 and 5 would crowd, so only whole
                    // decades keep theirs.
                    if (m == 1 || last - first <= 2)
                        svg += svg_text("<text x=\"%.1f\" y=\"%g\" font-size=\"11\" "
                                        "text-anchor=\"middle\">",
                                        x, frame_bottom + 16) +
                               tick_label(v) + "</text>\n";
                } else {
                    // From bottom to top, because SVG's y grows downwards and larger errors belong
                    // higher up.
                    const double y = scale.place(v, frame_bottom, frame_top);
                    svg += svg_text("<line x1=\"%g\" y1=\"%.1f\" x2=\"%g\" ", frame_left,
                                    y, frame_right) +
                           svg_text("y2=\"%.1f\" stroke=\"", y) + stroke + "\"/>\n";
                    if (m == 1 || last - first <= 2)
                        svg += svg_text("<text x=\"%g\" y=\"%.1f\" font-size=\"11\" "
                                        "text-anchor=\"end\">",
                                        frame_left - 6, y + 4) +
                               tick_label(v) + "</text>\n";
                }
            }
        }
    }
    svg += svg_text("<rect x=\"%g\" y=\"%g\" width=\"%g\" ", frame_left, frame_top,
                    frame_right - frame_left) +
           svg_text("height=\"%g\" fill=\"none\" stroke=\"#444\"/>\n",
                    frame_bottom - frame_top);
    svg += svg_text("<text x=\"%g\" y=\"%g\" font-size=\"12\" text-anchor=\"middle\">",
                    (frame_left + frame_right) / 2, frame_bottom + 38) +
           "median time over " + name_of(layout.filler_names[reference]) +
           "'s on the same test</text>\n";
    svg +=
        svg_text("<text transform=\"translate(18 %g) rotate(-90)\" font-size=\"12\" "
                 "text-anchor=\"middle\">mean absolute error (levels of 1/255)</text>\n",
                 (frame_top + frame_bottom) / 2);
    for (const plot_point& p : points) {
        const double x = x_axis.place(p.ratio, frame_left, frame_right);
        // Such a point never goes through y_axis.place, which would take the logarithm of 0.
        const bool zero = !(p.error > 0);
        const double y =
            zero ? frame_bottom : y_axis.place(p.error, frame_bottom, frame_top);
        const std::string color = color_of(p.filler);
        // The circle stays open to hold a title child, which browsers show as its tooltip.
        svg += svg_text("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" ", x, y) +
               (zero ? "fill=\"#fff\" stroke=\"" + color + "\" stroke-width=\"2\""
                     : "fill=\"" + color + "\" stroke=\"#333\" stroke-width=\"0.5\"") +
               "><title>" + name_of(layout.filler_names[p.filler]) + ", " +
               name_of(layout.test_names[p.test]) +
               svg_text(": time x%.3f, mean error %.3f levels</title></circle>\n",
                        p.ratio, p.error);
    }
    // The grid and axes are still drawn; the message goes in the middle of the frame.
    if (points.empty())
        svg +=
            svg_text("<text x=\"%g\" y=\"%g\" font-size=\"13\" text-anchor=\"middle\">no "
                     "test has both a time ratio and an error</text>\n",
                     (frame_left + frame_right) / 2, (frame_top + frame_bottom) / 2);
    // Every filler gets a legend row, even one without points. y is the text's baseline: the first
    // is 50, which puts the top of its swatch at 40, level with the frame, and the next row is 20
    // lower.
    for (int32_t f = 0; f < fillers; ++f) {
        const double y = frame_top + 10 + 20 * f;
        svg +=
            svg_text("<rect x=\"%g\" y=\"%g\" width=\"12\" height=\"12\" fill=\"",
                     frame_right + 16, y - 10) +
            color_of(f) + "\"/>" +
            svg_text("<text x=\"%g\" y=\"%g\" font-size=\"12\">", frame_right + 34, y) +
            name_of(layout.filler_names[f]) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}
