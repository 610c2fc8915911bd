// Measures the built-in polygon data sets and checks every figure against
// its target. Prints one table per data set; exits 0 when every figure
// passes, 1 otherwise, 2 on a bad command line.
//
// Usage: polygon_stats [--set 1|2|3]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/polygon_stats.h"
#include "tools/polygon_stats_data_sets.h"
#include "tools/polygon_stats_table.h"

namespace {

// Measures the set once and judges each of its rows against that one result; returns how many
// failed.
int report(const data_set& set)
{
    // Times the measurement alone, with a clock that does not jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    const polygon_stats stats = compute_polygon_stats(set.points, set.vertex_count);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("%s (%d vertices, measured in %.2f s)\n", set.name, set.vertex_count,
                seconds);
    std::printf("  %-44s %-26s %-26s %-10s %s\n", "figure", "measured", "target",
                "tolerance", "result");
    int failures = 0;
    for (int32_t i = 0; i < figure_row_count; ++i) {
        const figure_row& row = figure_rows[i];
        if (row.data_set != set.number) continue;
        const figure_value measured = measure_figure(row, stats);
        const bool pass = figure_passes(row, measured);
        failures += !pass;
        // The strings returned here live until the printf call ends, so their c_str() pointers
        // stay valid.
        std::printf("  %-44s %-26s %-26s %-10s %s\n", figure_name(row).c_str(),
                    format_figure_value(row, measured).c_str(),
                    format_figure_value(row, row.target).c_str(),
                    format_tolerance(row).c_str(), pass ? "pass" : "FAIL");
    }
    std::printf("\n");
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    // 0 means all sets; set numbers start at 1.
    int32_t only = 0;
    for (int i = 1; i < argc; ++i) {
        // A --set without a value falls through to the usage message.
        if (std::strcmp(argv[i], "--set") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, and the range check then refuses it. A
            // repeated --set replaces the earlier choice.
            only = std::atoi(argv[++i]);
            if (only >= 1 && only <= data_set_count) continue;
        }
        std::fprintf(stderr, "usage: %s [--set 1|2|3]\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (const data_set& set : data_sets)
        if (only == 0 || only == set.number) failures += report(set);
    std::printf("%d figure(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
