/*
 * Turns run medians into a cost per shape and prints them as an aligned text table. The first pass
 * finds the name column's width and whether there is any batch test, so nothing is printed before
 * both are known.
 */
#include "app/report/shape_cost_table.h"

#include <cstring>

double median_us_per_shape(const benchmark_result& result)
{
    // The chart relies on this 0 to leave such results out.
    if (result.note || result.shapes_per_run <= 0) return 0.0;
    // A median of 2.5 ms over 500 shapes gives 5 microseconds.
    return result.stats.median * 1000.0 / result.shapes_per_run;
}

void print_shape_cost_table(FILE* out, const result_layout& layout,
                            const benchmark_result* results)
{
    const int32_t tests = layout.test_count, fillers = layout.filler_count;
    int width = 4; // "test"
    bool any = false;
    for (int32_t t = 0; t < tests; ++t) {
        // The first test_count results belong to the first filler; its shape counts decide the
        // rows for all fillers.
        if (results[t].shapes_per_run <= 0) continue;
        any = true;
        const int n = int(std::strlen(layout.test_names[t]));
        if (n > width) width = n;
    }
    if (!any) return;
    std::fputs("\nmedian \xc2\xb5s per shape (median of one run / shapes it fills)\n", out);
    // A column as wide as its filler's name, at least 10.
    auto column = [&](int32_t f) {
        const int n = int(std::strlen(layout.filler_names[f]));
        return n > 10 ? n : 10;
    };
    std::fprintf(out, "%-*s %6s", width, "test", "shapes");
    for (int32_t f = 0; f < fillers; ++f)
        std::fprintf(out, " %*s", column(f), layout.filler_names[f]);
    std::fputc('\n', out);
    for (int32_t t = 0; t < tests; ++t) {
        if (results[t].shapes_per_run <= 0) continue;
        std::fprintf(out, "%-*s %6d", width, layout.test_names[t],
                     int(results[t].shapes_per_run));
        for (int32_t f = 0; f < fillers; ++f) {
            const benchmark_result& r = results[f * tests + t];
            // Checked first, so that a result without a measurement shows a word instead of 0.000.
            if (r.note)
                std::fprintf(out, " %*s", column(f),
                             std::strncmp(r.note, "n/a", 3) == 0 ? "n/a" : "failed");
            else
                std::fprintf(out, " %*.3f", column(f), median_us_per_shape(r));
        }
        std::fputc('\n', out);
    }
}
