#include "app/report/bar_chart.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "app/report/chart_painter.h"
#include "app/report/report_options.h"

namespace {

// Plot area inside the image [pixels]: room on the left for the axis
// labels, on top for title and legend, below for two lines of test name.
const double plot_left = 74, plot_right_margin = 16;
const double plot_top_least = 78, plot_bottom_margin = 58;

const agg::rgba8 filler_colors[] = {
    agg::rgba8(38, 98, 170),  agg::rgba8(230, 126, 34), agg::rgba8(46, 160, 75),
    agg::rgba8(142, 68, 173), agg::rgba8(192, 57, 43),  agg::rgba8(120, 120, 120),
    agg::rgba8(23, 162, 184), agg::rgba8(140, 86, 75),  agg::rgba8(227, 119, 194),
    agg::rgba8(188, 189, 34), agg::rgba8(20, 40, 90),   agg::rgba8(241, 196, 15),
};
const int32_t color_count = int32_t(sizeof filler_colors / sizeof filler_colors[0]);
static_assert(color_count >= report_max_fillers,
              "every filler of a run needs a bar colour of its own");
// Legend rows [pixels]: swatch height and the step from row to row.
const double legend_swatch = 14, legend_row = 18;
const agg::rgba8 ink(40, 40, 40), grid(222, 222, 222), faint_grid(240, 240, 240);

// A bar's label: three significant digits.
void format_value(char* out, std::size_t size, double v)
{
    std::snprintf(out, size,
                  v >= 100  ? "%.0f"
                  : v >= 10 ? "%.1f"
                  : v >= 1  ? "%.2f"
                            : "%.3f",
                  v);
}

// Splits "QT Polygon 1 e/o fill" after its third word: "QT Polygon 1" over
// "e/o fill", so the names of narrow groups stay readable.
void split_name(const char* name, char* first, char* second, std::size_t size)
{
    int spaces = 0;
    std::size_t i = 0, cut = 0;
    for (; name[i]; ++i) {
        if (name[i] == ' ' && ++spaces == 3) {
            cut = i;
            break;
        }
    }
    if (!cut) {
        std::snprintf(first, size, "%s", name);
        second[0] = '\0';
        return;
    }
    std::snprintf(first, size, "%.*s", int(cut), name);
    std::snprintf(second, size, "%s", name + cut + 1);
}

// Fits name into two lines of at most width pixels at size 10: the
// three-word split when it fits, else as much as fits on the first line
// (broken after a '_', '-', '.' or space when one is there), the rest on the
// second, cut with ".." when still too long.
void fit_name(chart_painter& paint, const char* name, double width, char* first,
              char* second, std::size_t size)
{
    split_name(name, first, second, size);
    if (paint.text_width(first, 10) <= width && paint.text_width(second, 10) <= width) return;
    const std::size_t n = std::strlen(name);
    std::size_t cut = 0, soft = 0;
    char probe[96];
    for (std::size_t i = 1; i <= n && i < sizeof probe; ++i) {
        std::snprintf(probe, sizeof probe, "%.*s", int(i), name);
        if (paint.text_width(probe, 10) > width) break;
        cut = i;
        if (std::strchr("_-. ", name[i - 1])) soft = i;
    }
    if (cut == 0) cut = 1;
    if (cut < n && soft > cut / 2) cut = soft;
    std::snprintf(first, size, "%.*s", int(cut), name);
    std::snprintf(second, size, "%s", name + cut);
    std::size_t keep = std::strlen(second);
    while (keep > 0 && paint.text_width(second, 10) > width) {
        --keep;
        std::snprintf(second, size, "%.*s..", int(keep), name + cut);
    }
}

} // namespace

int bar_chart_width_for(int32_t test_count, int32_t filler_count)
{
    const double bars = double(test_count > 0 ? test_count : 1) *
                        double(filler_count > 0 ? filler_count : 1);
    const double wanted =
        plot_left + plot_right_margin + bars * bar_chart_bar_step / 0.8;
    return wanted <= bar_chart_width       ? bar_chart_width
           : wanted >= bar_chart_max_width ? bar_chart_max_width
                                           : int(std::ceil(wanted));
}

agg::rgba8 bar_chart_color(int32_t filler)
{
    return filler_colors[(filler % color_count + color_count) % color_count];
}

namespace {

void paint_chart(chart_painter& paint, agg::rendering_buffer& image,
                 const bar_chart_data& data)
{
    paint.clear();
    const double width = image.width(), height = image.height();
    const double plot_right = width - plot_right_margin;
    const double plot_bottom = height - plot_bottom_margin;

    // The legend wraps onto as many rows as it needs; past two, the plot
    // moves down to make room.
    auto legend_entry = [&](int32_t f) {
        return 20 + paint.text_width(data.filler_names[f], 10) + 28;
    };
    int rows = 1;
    double row_x = plot_left;
    for (int32_t f = 0; f < data.filler_count; ++f) {
        const double w = legend_entry(f);
        if (row_x > plot_left && row_x + w - 28 > plot_right) {
            ++rows;
            row_x = plot_left;
        }
        row_x += w;
    }
    const double plot_top = plot_top_least + legend_row * (rows > 2 ? rows - 2 : 0);

    // Axis range: whole decades around every positive median.
    double low = 0, high = 0;
    for (int32_t i = 0; i < data.filler_count * data.test_count; ++i) {
        const double v = data.medians_ms[i];
        if (!(v > 0)) continue;
        if (low == 0 || v < low) low = v;
        if (v > high) high = v;
    }
    if (low == 0) {
        low = 0.1;
        high = 1;
    }
    const double first_decade = std::floor(std::log10(low));
    double last_decade = std::ceil(std::log10(high));
    if (last_decade <= first_decade) last_decade = first_decade + 1;
    auto y_of = [&](double ms) {
        const double f = (std::log10(ms) - first_decade) / (last_decade - first_decade);
        return plot_bottom - f * (plot_bottom - plot_top);
    };

    // Title and legend.
    paint.label(data.title, plot_left, 24, 12, 0, ink, 1.4);
    double legend_x = plot_left, legend_y = 40;
    for (int32_t f = 0; f < data.filler_count; ++f) {
        const double w = legend_entry(f);
        if (legend_x > plot_left && legend_x + w - 28 > plot_right) {
            legend_x = plot_left;
            legend_y += legend_row;
        }
        paint.rectangle(legend_x, legend_y, legend_x + 14, legend_y + legend_swatch,
                        bar_chart_color(f));
        paint.label(data.filler_names[f], legend_x + 20, legend_y + 12, 10, 0, ink, 1.1);
        legend_x += w;
    }

    // Grid and ticks at 1, 2 and 5 of every decade; labels on the left.
    char tick[32];
    for (double d = first_decade; d <= last_decade; ++d) {
        for (double m : {1.0, 2.0, 5.0}) {
            const double v = m * std::pow(10.0, d);
            if (d == last_decade && m > 1) break;
            const double y = std::floor(y_of(v)) + 0.5;
            paint.line(plot_left, y, plot_right, y, m == 1 ? grid : faint_grid);
            paint.line(plot_left - 5, y, plot_left, y, ink);
            format_chart_tick(tick, sizeof tick, v);
            paint.label(tick, plot_left - 8, y + 4, 9, 1, ink);
        }
    }
    paint.label(data.unit, plot_left - 8, plot_top - 10, 9, 1, ink);
    paint.line(plot_left + 0.5, plot_top, plot_left + 0.5, plot_bottom, ink);
    paint.line(plot_left, plot_bottom + 0.5, plot_right, plot_bottom + 0.5, ink);

    // Bars with their values, and the test names under each group.
    const double group =
        (plot_right - plot_left) / (data.test_count > 0 ? data.test_count : 1);
    const double bar = group * 0.8 / (data.filler_count > 0 ? data.filler_count : 1);
    char first[96], second[96], value[32];
    for (int32_t t = 0; t < data.test_count; ++t) {
        const double x0 = plot_left + t * group + group * 0.1;
        for (int32_t f = 0; f < data.filler_count; ++f) {
            const double v = data.medians_ms[f * data.test_count + t];
            const double left = x0 + f * bar + 1, right = x0 + (f + 1) * bar - 1;
            const double centre = (left + right) / 2;
            if (std::isnan(v)) {
                // No value: the filler cannot draw this test, or failed it.
                const char* note =
                    data.notes ? data.notes[f * data.test_count + t] : nullptr;
                std::snprintf(value, sizeof value, "%.*s",
                              note ? int(std::strcspn(note, ":")) : 3,
                              note ? note : "n/a");
                paint.label_up(value, centre + 3.5, plot_bottom - 4, 7, ink);
                continue;
            }
            if (!(v > 0)) continue;
            const double top = y_of(v);
            paint.rectangle(left, top, right, plot_bottom, bar_chart_color(f));
            format_value(value, sizeof value, v);
            // The largest of three sizes whose label fits over its bar; on a
            // bar too narrow for any, the label stands upright above it.
            double size = 8;
            while (size > 6 && paint.text_width(value, size) > right - left - 2) --size;
            if (paint.text_width(value, size) <= right - left + 2)
                paint.label(value, centre, top - 4, size, 0.5, ink);
            else
                paint.label_up(value, centre + 3.5, top - 4, 7, ink);
        }
        fit_name(paint, data.test_names[t], group - 4, first, second, sizeof first);
        const double centre = plot_left + (t + 0.5) * group;
        paint.label(first, centre, plot_bottom + 20, 10, 0.5, ink, 1.1);
        paint.label(second, centre, plot_bottom + 36, 10, 0.5, ink, 1.1);
    }
}

} // namespace

bool draw_bar_chart(agg::rendering_buffer& image, const bar_chart_data& data)
{
    return draw_chart(image, data, paint_chart);
}
