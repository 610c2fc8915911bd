/*
 * Plots median cost per shape against batch size on two logarithmic axes and stores the picture as
 * a PNG. write_shape_cost_chart owns the pixel buffer, passes the inputs through draw_chart to
 * paint, and commits the file only once painting and encoding have succeeded. paint scans the
 * results for their ranges before it draws, because both coordinate mappings depend on them; grid
 * and legend come next, and the data goes on top.
 */
#include "app/report/shape_cost_chart.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "app/report/bar_chart.h"
#include "app/report/bar_chart_writer.h"
#include "app/report/chart_painter.h"
#include "app/report/png_image_writer.h"
#include "app/report/shape_cost_table.h"
#include "harness/filler_kit.h"

namespace {

// Plot area [pixels]: axis labels on the left and below, title and legend above.
const double plot_left = 74, plot_right = shape_cost_chart_width - 24;
const double plot_top = 96, plot_bottom = shape_cost_chart_height - 56;
const agg::rgba8 ink(40, 40, 40), grid(222, 222, 222);
const char* const sets[] = {"shapes", "text"};
const double dash_px[] = {0, 6}; // per set: solid shapes, dashed text

// Borrowed pointers, bundled because draw_chart takes a single input for paint; they need to last
// only for that call.
struct chart_input
{
    const result_layout* layout;
    const benchmark_result* results;
    const test_list* tests;
};

void paint(chart_painter& p, agg::rendering_buffer&, const chart_input& in)
{
    const result_layout& layout = *in.layout;
    const test_list& tests = *in.tests;
    const int32_t test_count = layout.test_count;
    p.clear();

    // Ranges: sizes in powers of two around every batch, costs in whole decades.
    double size_low = 0, size_high = 0, cost_low = 0, cost_high = 0;
    // One entry per sized test, used below for the vertical grid lines and their labels.
    std::vector<int> sizes;
    for (int32_t t = 0; t < test_count; ++t) {
        const int s = tests.batch_size_px(t);
        if (s <= 0) continue;
        sizes.push_back(s);
        // 0 marks a range not yet set, which works because only positive sizes and costs get this
        // far.
        if (size_low == 0 || s < size_low) size_low = s;
        if (s > size_high) size_high = s;
        for (int32_t f = 0; f < layout.filler_count; ++f) {
            const double v = median_us_per_shape(in.results[f * test_count + t]);
            // A result with a note or without a batch yields 0, which has no logarithm. Written
            // this way, the test also skips NaN.
            if (!(v > 0)) continue;
            if (cost_low == 0 || v < cost_low) cost_low = v;
            if (v > cost_high) cost_high = v;
        }
    }
    if (size_low == 0) size_low = 8, size_high = 256;
    if (cost_low == 0) cost_low = 0.1, cost_high = 1;
    // Sizes 8 to 200 give exponents 3 to 8. If every size is 16, both ends would be 4 and x_of
    // would divide by zero, so the upper end moves to 5.
    const double x0 = std::floor(std::log2(size_low)), x1 = std::ceil(std::log2(size_high)) +
                                                             (size_high == size_low ? 1 : 0);
    const double y0 = std::floor(std::log10(cost_low));
    // Spans at least one decade for the same reason: costs of exactly 1 would put both ends at 0.
    const double y1 = std::fmax(std::ceil(std::log10(cost_high)), y0 + 1);
    auto x_of = [&](double s) {
        // With exponents 3 to 7, size 32 lies at (5 - 3) / 4, halfway across: x = 505.
        return plot_left + (std::log2(s) - x0) / (x1 - x0) * (plot_right - plot_left);
    };
    auto y_of = [&](double us) {
        // Subtracted from the bottom because pixel rows count downwards.
        return plot_bottom - (std::log10(us) - y0) / (y1 - y0) * (plot_bottom - plot_top);
    };

    p.label("Time per shape against size (microseconds and pixels, both logarithmic)",
            plot_left, 24, 12, 0, ink, 1.4);
    char text[64];
    for (double d = y0; d <= y1; ++d)
        for (double m : {1.0, 2.0, 5.0}) {
            const double v = m * std::pow(10.0, d);
            // The top decade contributes only its first line; 2 and 5 times it would lie above the
            // plot.
            if (d == y1 && m > 1) break;
            // Half a pixel puts the line on the centre of a row, so that a thin line is not
            // smeared over two.
            const double y = std::floor(y_of(v)) + 0.5;
            p.line(plot_left, y, plot_right, y, grid);
            format_chart_tick(text, sizeof text, v);
            p.label(text, plot_left - 8, y + 4, 9, 1, ink);
        }
    for (int s : sizes) {
        const double x = std::floor(x_of(s)) + 0.5;
        p.line(x, plot_top, x, plot_bottom, grid);
        std::snprintf(text, sizeof text, "%d", s);
        p.label(text, x, plot_bottom + 18, 9, 0.5, ink);
    }
    p.label("us", plot_left - 8, plot_top - 10, 9, 1, ink);
    p.label("size (px): shapes' box, glyphs' em", plot_right, plot_bottom + 40, 10, 1, ink);
    p.line(plot_left + 0.5, plot_top, plot_left + 0.5, plot_bottom, ink);
    p.line(plot_left, plot_bottom + 0.5, plot_right, plot_bottom + 0.5, ink);

    // Legend: one swatch per filler, then what solid and dashed mean.
    double lx = plot_left, ly = 44;
    for (int32_t f = 0; f < layout.filler_count; ++f) {
        // Swatch and gap take 20 pixels, and 24 more separate the entry from the next.
        const double w = 20 + p.text_width(layout.filler_names[f], 10) + 24;
        // Wraps only when the row already holds an entry; one too wide for any row would otherwise
        // leave an empty row behind.
        if (lx > plot_left && lx + w > plot_right) lx = plot_left, ly += 18;
        p.rectangle(lx, ly, lx + 14, ly + 14, bar_chart_color(f));
        p.label(layout.filler_names[f], lx + 20, ly + 12, 10, 0, ink, 1.1);
        lx += w;
    }
    for (int k = 0; k < 2; ++k) {
        const double xs[2] = {plot_right - 210 + k * 110, plot_right - 180 + k * 110};
        const double ys[2] = {plot_top - 14, plot_top - 14};
        p.polyline(xs, ys, 2, 2, ink, dash_px[k]);
        p.label(sets[k], xs[1] + 6, plot_top - 10, 10, 0, ink);
    }

    // One line per filler and set through its sizes, in test order (each set
    // is added smallest size first).
    std::vector<double> xs, ys;
    for (int32_t f = 0; f < layout.filler_count; ++f)
        for (int k = 0; k < 2; ++k) {
            xs.clear();
            ys.clear();
            for (int32_t t = 0; t < test_count; ++t) {
                const char* set = tests.batch_set(t);
                const double v = median_us_per_shape(in.results[f * test_count + t]);
                // The null test has to precede strcmp. A skipped size leaves no gap: the line
                // joins its neighbours directly.
                if (!set || std::strcmp(set, sets[k]) != 0 || !(v > 0)) continue;
                xs.push_back(x_of(tests.batch_size_px(t)));
                ys.push_back(y_of(v));
            }
            // A single point makes no line, but its dot below still shows it.
            if (xs.size() > 1)
                p.polyline(xs.data(), ys.data(), int(xs.size()), 2, bar_chart_color(f),
                           dash_px[k]);
            for (size_t i = 0; i < xs.size(); ++i) p.dot(xs[i], ys[i], 3, bar_chart_color(f));
        }
}

} // namespace

bool has_shape_batches(const test_list& tests)
{
    for (int32_t t = 0; t < tests.count(); ++t)
        if (tests.shapes_per_run(t) > 0) return true;
    return false;
}

bool write_shape_cost_chart(atomic_output_file& file, const result_layout& layout,
                            const benchmark_result* results, const test_list& tests)
{
    // Widened to size_t first, so the product is not computed in int.
    const size_t bytes =
        size_t(shape_cost_chart_width) * shape_cost_chart_height * bgra_image::bytes_per_pixel;
    unsigned char* pixels = new (std::nothrow) unsigned char[bytes];
    if (!pixels) {
        // The nothrow new reports failure only by null, so errno is set here for the caller.
        errno = ENOMEM;
        return false;
    }
    agg::rendering_buffer image(pixels, shape_cost_chart_width, shape_cost_chart_height,
                                shape_cost_chart_width * bgra_image::bytes_per_pixel);
    const chart_input input = {&layout, results, &tests};
    bool ok;
    // paint's vectors can throw; catching that here lets the pixels be freed below and turns the
    // failure into a plain false.
    try {
        ok = draw_chart(image, input, paint);
    } catch (const std::bad_alloc&) {
        ok = false; // the vectors of points
    }
    // Drawing failures are all reported as ENOMEM. Otherwise the && makes sure that a PNG that
    // failed to write is never committed.
    if (!ok)
        errno = ENOMEM;
    else
        ok = write_png(file.stream(), image) && file.commit();
    delete[] pixels;
    return ok;
}

bool shape_cost_chart_path(char* out, std::size_t size, const char* chart)
{
    return chart_path_beside(out, size, chart, "-shape-cost");
}
