/*
 * Checks the run statistics against hand-worked cases, and the recorder that turns clock ticks
 * into milliseconds per slot. The first test sends each case through compute_run_statistics and
 * compares every figure. The second feeds one recorder a mixed series of runs, reads them back,
 * then reserves again. The tests share no state, but within the second the order of the on_run
 * calls fixes the expected indexes and the last slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/report/run_recorder.h"
#include "app/report/run_statistics.h"

namespace {

struct statistics_case
{
    const char* what;
    std::vector<double> samples;
    double mean, median, min, max, stddev; // worked out by hand
};

TEST(run_statistics, matches_hand_computed_figures)
{
    const statistics_case cases[] = {
        {"empty", {}, 0, 0, 0, 0, 0},
        {"one sample has no spread", {5}, 5, 5, 5, 5, 0},
        {"odd count: middle sample", {3, 1, 2}, 2, 2, 1, 3, 1},
        {"even count: mean of the two middle",
         {4, 1, 3, 2},
         2.5,
         2.5,
         1,
         4,
         std::sqrt(5.0 / 3.0)},
        {"sample stddev divides by n - 1",
         {2, 4, 4, 4, 5, 5, 7, 9},
         5,
         4.5,
         2,
         9,
         std::sqrt(32.0 / 7.0)},
        // Squares near 1e18 keep no units digit: a one-pass sum of squares
        // would get the spread wrong.
        {"small spread on a large value",
         {1e9 + 3, 1e9 + 1, 1e9 + 2},
         1e9 + 2,
         1e9 + 2,
         1e9 + 1,
         1e9 + 3,
         1},
    };
    for (const statistics_case& c : cases) {
        // The table is const and the function is handed a writable buffer, so each case goes in as
        // a copy and the expected count comes from the untouched original.
        std::vector<double> samples = c.samples;
        const run_statistics s =
            compute_run_statistics(samples.data(), int32_t(samples.size()));
        EXPECT_EQ(s.count, int32_t(c.samples.size())) << c.what;
        EXPECT_DOUBLE_EQ(s.mean, c.mean) << c.what;
        EXPECT_DOUBLE_EQ(s.median, c.median) << c.what;
        EXPECT_DOUBLE_EQ(s.min, c.min) << c.what;
        EXPECT_DOUBLE_EQ(s.max, c.max) << c.what;
        // The tolerance scales with the expected spread, and the added 1 keeps it at 1e-12 where
        // that spread is 0.
        EXPECT_NEAR(s.stddev, c.stddev, 1e-12 * (1 + c.stddev)) << c.what;
    }
}

TEST(run_recorder, stores_each_slots_runs_in_milliseconds_within_its_room)
{
    run_recorder r;
    ASSERT_TRUE(r.reserve(2, 2));
    r.on_run(1, 2500000, 1000000000, 2400000); // 2.5 ms at 1 GHz, 2.4 ms CPU
    r.on_run(0, 3, 1000, 1);                   // 3 ms at 1 kHz, 1 ns CPU
    r.on_run(1, 1, 3, 0);                      // 333.33... ms: no rounding to ticks
    r.on_run(1, 7, 1000, 5);                   // past slot 1's room of 2
    r.on_run(2, 7, 1000, 5);                   // no such slot
    r.on_run(0, 5, 0, 250);                    // a clock without a rate
    // Runs that found no room count here too: six calls were made, yet four runs are stored, two
    // in each slot.
    EXPECT_EQ(r.total_runs(), 6);
    EXPECT_EQ(r.last_slot(), 0);
    ASSERT_EQ(r.run_count(0), 2);
    ASSERT_EQ(r.run_count(1), 2);
    EXPECT_EQ(r.run_count(2), 0);
    EXPECT_EQ(r.durations_ms(2), nullptr);
    EXPECT_EQ(r.cpu_durations_ms(2), nullptr);
    EXPECT_DOUBLE_EQ(r.durations_ms(0)[0], 3.0);
    // The run with rate 0 keeps its place with a wall time of 0, while its 250 ns of CPU time
    // still arrive as 0.00025 ms.
    EXPECT_DOUBLE_EQ(r.durations_ms(0)[1], 0.0);
    EXPECT_DOUBLE_EQ(r.durations_ms(1)[0], 2.5);
    EXPECT_DOUBLE_EQ(r.durations_ms(1)[1], 1000.0 / 3.0);
    EXPECT_DOUBLE_EQ(r.cpu_durations_ms(0)[0], 1e-6);
    EXPECT_DOUBLE_EQ(r.cpu_durations_ms(0)[1], 0.00025);
    EXPECT_DOUBLE_EQ(r.cpu_durations_ms(1)[0], 2.4);
    EXPECT_DOUBLE_EQ(r.cpu_durations_ms(1)[1], 0.0);

    // Reserving again starts over.
    ASSERT_TRUE(r.reserve(1, 1));
    EXPECT_EQ(r.total_runs(), 0);
    EXPECT_EQ(r.last_slot(), -1);
    EXPECT_EQ(r.run_count(0), 0);
}

} // namespace
