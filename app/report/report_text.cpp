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
