#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/report/round_results.h"
#include "app/report/round_schedule.h"

// Results keyed by filler and test across rounds that rotate the fillers:
// each run lands under the filler that made it, whatever slot it ran in.

namespace {

char* copy(const char* s)
{
    char* c = new char[std::strlen(s) + 1];
    std::strcpy(c, s);
    return c;
}

// A finished suite of two tests and the given fillers in slot order, with
// elapsed_us[s] = us[s] and two runs per slot; it runs nothing.
void make_finished_suite(benchmark_suite& suite, const std::vector<const char*>& fillers,
                         const std::vector<int32_t>& us)
{
    const int32_t n = int32_t(fillers.size());
    char** filler_names = new char*[n];
    for (int32_t f = 0; f < n; ++f) filler_names[f] = copy(fillers[f]);
    ASSERT_TRUE(suite.setup(
        new test_case* [2] { nullptr, nullptr }, new char* [2] { copy("t0"), copy("t1") },
        2, new filler* [n] {}, filler_names, n));
    for (int32_t s = 0; s < 2 * n; ++s) {
        suite.elapsed_us[s] = us[size_t(s)];
        suite.run_counts[s] = 2;
    }
    suite.current = suite.slot_count();
}

// Wall time of a run encodes who made it: 100 x filler + 10 x test + round
// (+ 0.5 for the second run), in ms; CPU time is half of it.
double made_by(int32_t filler, int32_t test, int32_t round, int32_t run)
{
    return 100.0 * filler + 10.0 * test + round + 0.5 * run;
}

TEST(round_results, runs_are_filed_under_their_filler_across_rotated_rounds)
{
    const char* const names[] = {"A", "B", "C"};
    const int32_t fillers = 3, tests = 2, rounds = 2;
    round_results results;
    ASSERT_TRUE(results.reserve(fillers, tests, rounds, 2));
    run_recorder recorder;
    ASSERT_TRUE(recorder.reserve(fillers * tests, 2));
    for (int32_t r = 0; r < rounds; ++r) {
        std::vector<const char*> order(fillers);
        rotate_for_round(names, fillers, r, order.data());
        std::vector<int32_t> us;
        recorder.clear();
        for (int32_t p = 0; p < fillers; ++p)
            for (int32_t t = 0; t < tests; ++t) {
                const int32_t f = round_filler_at(fillers, r, p);
                us.push_back(1000 * (f + 1)); // 1 ms per run for A, 2 for B, ...
                for (int32_t run = 0; run < 2; ++run) {
                    const double ms = made_by(f, t, r, run);
                    recorder.on_run(p * tests + t, int64_t(ms * 1e6), 1000000000,
                                    int64_t(ms * 0.5e6));
                }
            }
        benchmark_suite suite;
        make_finished_suite(suite, order, us);
        results.take_round(r, suite, recorder);
    }

    std::vector<benchmark_result> out(size_t(results.key_count()));
    ASSERT_EQ(out.size(), 6u);
    results.summarize(out.data(), false);
    const result_layout layout = results.layout();
    ASSERT_EQ(layout.filler_count, 3);
    ASSERT_EQ(layout.test_count, 2);
    for (int32_t f = 0; f < fillers; ++f) EXPECT_STREQ(layout.filler_names[f], names[f]);
    EXPECT_STREQ(layout.test_names[1], "t1");
    for (int32_t f = 0; f < fillers; ++f)
        for (int32_t t = 0; t < tests; ++t) {
            const int32_t key = f * tests + t;
            const benchmark_result& b = out[size_t(key)];
            SCOPED_TRACE(b.name);
            EXPECT_EQ(std::string(b.name),
                      std::string(names[f]) + "/t" + std::to_string(t));
            // Four runs: rounds 0 and 1, each x.0 and x.5 above the base.
            const double base = made_by(f, t, 0, 0);
            EXPECT_EQ(b.wall.count, 4);
            EXPECT_DOUBLE_EQ(b.wall.min, base);
            EXPECT_DOUBLE_EQ(b.wall.max, base + 1.5);
            EXPECT_DOUBLE_EQ(b.wall.median, base + 0.75);
            EXPECT_DOUBLE_EQ(b.stats.median,
                             b.wall.median); // the wall clock was asked for
            EXPECT_DOUBLE_EQ(b.cpu.median, (base + 0.75) / 2);
            // The interval spans the rounds' medians, 0.25 and 1.25 above it.
            EXPECT_DOUBLE_EQ(b.interval.median, base + 0.75);
            EXPECT_DOUBLE_EQ(b.interval.low, base + 0.25);
            EXPECT_DOUBLE_EQ(b.interval.high, base + 1.25);
            ASSERT_EQ(b.round_count, 2);
            EXPECT_EQ(b.rounds[1].runs, 2);
            EXPECT_DOUBLE_EQ(b.rounds[0].wall_ms, base + 0.25);
            EXPECT_DOUBLE_EQ(b.rounds[1].wall_ms, base + 1.25);
            EXPECT_DOUBLE_EQ(b.rounds[1].cpu_ms, (base + 1.25) / 2);
            EXPECT_DOUBLE_EQ(b.rounds[1].wall_median_ms, base + 1.25);
            // Both rounds' microsecond sums and run counts.
            EXPECT_EQ(results.overlay_elapsed_us()[key], 2000 * (f + 1));
            EXPECT_EQ(results.overlay_run_counts()[key], 4);
        }

    // On the CPU clock the tables' figures and interval follow CPU time.
    results.summarize(out.data(), true);
    EXPECT_DOUBLE_EQ(out[3].stats.median, (made_by(1, 1, 0, 0) + 0.75) / 2);
    EXPECT_DOUBLE_EQ(out[3].interval.high, (made_by(1, 1, 0, 0) + 1.25) / 2);
}

} // namespace
