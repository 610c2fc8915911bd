#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/report/report_text.h"

// The comparison and interval tables on their own: ratios to the reference
// filler given, and what a row says when the reference has no time or an
// interval is too wide.

namespace {

struct comparison_case
{
    const char* what;
    std::vector<const char*> fillers;
    std::vector<double> medians; // per slot, filler-major, two tests each
    std::vector<std::string> lines;
    int32_t reference; // filler index the ratios divide by
};

TEST(report_comparison, ratios_are_to_the_reference_filler)
{
    const comparison_case cases[] = {
        {"AGG second",
         {"Cairo filler", "AGG filler"},
         {3, 1, 1.5, 2},
         {"median ms per run; x = ratio to AGG filler",
          "test              Cairo filler            AGG filler",
          "test one      3.0000 ms x 2.00      1.5000 ms x 1.00",
          "test two      1.0000 ms x 0.50      2.0000 ms x 1.00"},
         1},
        {"no AGG",
         {"Qt filler", "FreeType filler"},
         {2, 4, 5, 1},
         {"median ms per run; x = ratio to Qt filler",
          "test                 Qt filler       FreeType filler",
          "test one      2.0000 ms x 1.00      5.0000 ms x 2.50",
          "test two      4.0000 ms x 1.00      1.0000 ms x 0.25"},
         0},
        {"reference without time",
         {"AGG filler", "Qt filler"},
         {0, 1, 2, 3},
         {"median ms per run; x = ratio to AGG filler",
          "test                AGG filler             Qt filler",
          "test one      0.0000 ms x    -      2.0000 ms x    -",
          "test two      1.0000 ms x 1.00      3.0000 ms x 3.00"},
         0},
    };
    for (const comparison_case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* const test_names[] = {"test one", "test two"};
        result_layout layout;
        layout.filler_names = c.fillers.data();
        layout.filler_count = int32_t(c.fillers.size());
        layout.test_names = test_names;
        layout.test_count = 2;
        std::vector<benchmark_result> results(c.medians.size());
        for (size_t s = 0; s < results.size(); ++s)
            results[s].stats.median = c.medians[s];

        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        ASSERT_TRUE(out);
        print_comparison_table(out, layout, results.data(), c.reference);
        std::fclose(out);
        std::string expected;
        for (const std::string& l : c.lines) expected += l + "\n";
        EXPECT_EQ(std::string(text, size), expected);
        std::free(text);
    }
}

} // namespace

namespace {

median_interval interval(double median, double low, double high, double coverage)
{
    median_interval m;
    m.count = 10;
    m.median = median;
    m.low = low;
    m.high = high;
    m.coverage = coverage;
    return m;
}

TEST(report_intervals, rows_give_median_ratio_their_intervals_and_marks)
{
    // Two tests t and u, fillers A (the reference) and B, three rounds. In u
    // the reference ran nothing in any round, so B has no ratio there.
    const char* const fillers[] = {"A", "B"};
    const char* const tests[] = {"t", "u"};
    const result_layout layout = {fillers, 2, tests, 2};
    // Round medians [ms]: B/t's ratio to A/t is 2.0, 2.2 and 1.6 round by
    // round, though both spread by a quarter.
    round_summary rounds[4][3];
    const double wall[4][3] = {{2.0, 2.5, 1.95}, {0, 0, 0}, {4.0, 5.5, 3.12}, {3, 3, 3}};
    for (int k = 0; k < 4; ++k)
        for (int r = 0; r < 3; ++r) {
            rounds[k][r].runs = k == 1 ? 0 : 10;
            rounds[k][r].wall_median_ms = wall[k][r];
            rounds[k][r].cpu_median_ms = 1.0; // not the tables' clock here
        }
    benchmark_result results[4];
    results[0].interval = interval(2, 1.95, 2.05, 0.96); // A/t: tight
    results[1].interval = interval(1, 0, 2, 0.96);       // A/u: wide
    results[2].interval = interval(4, 3, 5, 0.96);       // B/t: wide
    results[3].interval = interval(3, 2.9, 3.1, 0.96);   // B/u: tight
    for (int k = 0; k < 4; ++k) {
        results[k].rounds = rounds[k];
        results[k].round_count = 3;
    }

    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_TRUE(out);
    // Three rounds give the whole range 1 - 2 x 2^-3 = 75 % of the time; six
    // are the fewest that reach 95 %.
    print_interval_table(out, layout, results, 0, 3);
    std::fclose(out);
    // B/t's ratio is the median of 2.0, 2.2 and 1.6, within their range.
    EXPECT_EQ(
        std::string(text, size),
        "intervals from the medians of 3 rounds, coverage 75.0% (95% takes 6): "
        "median ms per run; x = ratio to A\n"
        "test  filler  median ms  interval ms                 ratio  interval\n"
        "t     A          2.0000      1.9500 .. 2.0500      x 1.000\n"
        "t     B          4.0000      3.0000 .. 5.0000      x 2.000    1.600 .. 2.200"
        "    noisy\n"
        "u     A          1.0000      0.0000 .. 2.0000      x 1.000"
        "                      noisy\n"
        "u     B          3.0000      2.9000 .. 3.1000      x     -\n");
    std::free(text);

    // Nine rounds reach 95 %: the heading says no more.
    out = open_memstream(&text, &size);
    ASSERT_TRUE(out);
    print_interval_table(out, layout, results, 0, 9);
    std::fclose(out);
    EXPECT_EQ(
        std::string(text, size).substr(0, 84),
        "intervals from the medians of 9 rounds, coverage 96.1%: median ms per run; "
        "x = ratio");
    std::free(text);
}

} // namespace
