#include "app/report/report_text.h"

#include <cstring>

#include "app/overlay_text.h"

void print_overlay_lines(FILE* out, const benchmark_suite& suite)
{
    const int32_t n = suite.started_count();
    for (int32_t s = 0; s < n; ++s) {
        char line[overlay_line_capacity];
        line[0] = '\0';
        const char* filler_name = suite.slot_filler_name(s);
        const char* test_name = suite.slot_test_name(s);
        if (filler_name && test_name)
            format_overlay_line(line, sizeof line, filler_name, test_name,
                                overlay_average_ms(suite.slot_elapsed_us(s),
                                                   suite.slot_run_count(s)));
        std::fprintf(out, "%s\n", line);
    }
}

void print_statistics_table(FILE* out, const benchmark_result* results,
                            int32_t count)
{
    int width = 4; // "test"
    for (int32_t i = 0; i < count; ++i) {
        const int n = int(std::strlen(results[i].name));
        if (n > width) width = n;
    }
    std::fprintf(out, "%-*s %6s %11s %11s %11s %11s %11s\n", width, "test",
                 "runs", "mean ms", "median ms", "min ms", "max ms", "stddev ms");
    for (int32_t i = 0; i < count; ++i) {
        const run_statistics& s = results[i].stats;
        std::fprintf(out, "%-*s %6d %11.6f %11.6f %11.6f %11.6f %11.6f\n", width,
                     results[i].name, int(s.count), s.mean, s.median, s.min,
                     s.max, s.stddev);
    }
}

void print_comparison_table(FILE* out, const benchmark_suite& suite,
                            const benchmark_result* results, int32_t reference)
{
    const int32_t tests = suite.test_count, fillers = suite.filler_count;
    if (reference < 0 || reference >= fillers) reference = 0;
    const char* reference_name = suite.slot_filler_name(reference * tests);
    int width = 4; // "test"
    for (int32_t t = 0; t < tests; ++t) {
        const char* name = suite.slot_test_name(t);
        const int n = name ? int(std::strlen(name)) : 0;
        if (n > width) width = n;
    }
    // A cell is "<median> ms x<ratio>", 20 characters, under its filler.
    std::fprintf(out, "median ms per run; x = ratio to %s\n",
                 reference_name ? reference_name : "");
    std::fprintf(out, "%-*s", width, "test");
    for (int32_t f = 0; f < fillers; ++f) {
        const char* name = suite.slot_filler_name(f * tests);
        std::fprintf(out, "  %20s", name ? name : "");
    }
    std::fputc('\n', out);
    for (int32_t t = 0; t < tests; ++t) {
        const char* name = suite.slot_test_name(t);
        std::fprintf(out, "%-*s", width, name ? name : "");
        const double base = results[reference * tests + t].stats.median;
        for (int32_t f = 0; f < fillers; ++f) {
            const double m = results[f * tests + t].stats.median;
            if (base > 0)
                std::fprintf(out, "  %10.4f ms x%5.2f", m, m / base);
            else
                std::fprintf(out, "  %10.4f ms x    -", m);
        }
        std::fputc('\n', out);
    }
}

void print_accuracy_table(FILE* out, const benchmark_result* results, int32_t count)
{
    int width = 4; // "test"
    for (int32_t i = 0; i < count; ++i) {
        const int n = int(std::strlen(results[i].name));
        if (n > width) width = n;
    }
    std::fputs("accuracy against exact coverage, worse of the first and last frame;\n"
               "errors in levels of 1/255\n", out);
    std::fprintf(out, "%-*s %10s %9s %9s %12s\n", width, "test", "area err",
                 "mean err", "max err", "pixels > 16");
    for (int32_t i = 0; i < count; ++i) {
        const accuracy_figures& a = results[i].accuracy;
        if (!a.measured) {
            std::fprintf(out, "%-*s %10s %9s %9s %12s\n", width, results[i].name, "-",
                         "-", "-", "-");
            continue;
        }
        std::fprintf(out, "%-*s %+9.3f%% %9.3f %9.1f %12lld\n", width,
                     results[i].name, a.area_error_pct, a.mean_abs_error,
                     a.max_abs_error, (long long)a.pixels_off_16);
    }
}
