#include <gtest/gtest.h>

#include <vector>

#include "app/report/median_interval.h"

// The order-statistic interval against binomial sums worked out by hand
// (and for n = 1000 and 2000 by an independent binomial routine), the
// intervals it picks from samples, the noisy mark, and the ratio paired
// round by round.

namespace {

struct order_case
{
    int32_t count;
    double confidence;
    int32_t lower, upper; // 0-based
    double coverage;
};

TEST(median_order_interval, picks_the_narrowest_interval_that_reaches_the_confidence)
{
    const order_case cases[] = {
        {0, 0.95, 0, -1, 0.0},
        {1, 0.95, 0, 0, 0.0},     // 1 - 2 x 1/2
        {2, 0.95, 0, 1, 0.5},     // 1 - 2 x 1/4
        {5, 0.95, 0, 4, 0.9375},  // 1 - 2/32: 95 % is out of reach
        {6, 0.95, 0, 5, 0.96875}, // 1 - 2/64
        {10, 0.95, 1, 8,
         0.978515625},              // P(B <= 1) = 11/1024; P(B <= 2) = 56/1024 too much
        {10, 0.85, 2, 7, 0.890625}, // 1 - 2 x 56/1024
        {20, 0.95, 5, 14, 0.9586105346679688}, // P(B <= 5) = 21700/2^20
        {1000, 0.95, 468, 531, 0.9537088026395019},
        {2000, 0.95, 955, 1044, 0.9534471795082161}, // 2^-2000 underflows a double
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.count) + ", confidence " +
                     std::to_string(c.confidence));
        const order_interval o = median_order_interval(c.count, c.confidence);
        EXPECT_EQ(o.lower, c.lower);
        EXPECT_EQ(o.upper, c.upper);
        EXPECT_NEAR(o.coverage, c.coverage, 1e-9);
    }
}

TEST(median_interval, takes_the_order_statistics_of_the_sorted_samples)
{
    // Ten samples out of order: the interval is the 2nd and 9th smallest.
    std::vector<double> v = {9, 3, 7, 1, 10, 5, 2, 8, 6, 4};
    median_interval m = compute_median_interval(v.data(), int32_t(v.size()), 0.95);
    EXPECT_EQ(m.count, 10);
    EXPECT_DOUBLE_EQ(m.median, 5.5);
    EXPECT_DOUBLE_EQ(m.low, 2.0);
    EXPECT_DOUBLE_EQ(m.high, 9.0);
    EXPECT_DOUBLE_EQ(m.coverage, 0.978515625);

    std::vector<double> odd = {4, 2, 3};
    m = compute_median_interval(odd.data(), 3, 0.95);
    EXPECT_DOUBLE_EQ(m.median, 3.0);
    EXPECT_DOUBLE_EQ(m.low, 2.0);
    EXPECT_DOUBLE_EQ(m.high, 4.0);
    EXPECT_DOUBLE_EQ(m.coverage, 0.75);

    m = compute_median_interval(nullptr, 0, 0.95);
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.median, 0.0);
}

TEST(interval_is_noisy, past_a_half_width_of_five_percent_of_the_centre)
{
    EXPECT_TRUE(interval_is_noisy(2.0, 1.9 / 1.05, 2.1 / 0.95)); // half-width 0.15
    EXPECT_FALSE(interval_is_noisy(1.5, 1.47, 1.53));            // 2 %
    // The threshold itself: a half-width of exactly 5 % is not yet noisy.
    EXPECT_FALSE(interval_is_noisy(1.0, 0.95, 1.05 - 1e-12));
    EXPECT_TRUE(interval_is_noisy(1.0, 0.94, 1.05));
}

struct paired_case
{
    const char* what;
    std::vector<double> a, b; // per-round medians
    bool known;
    double ratio, low, high;
};

TEST(paired_ratio_interval, is_the_median_of_the_rounds_ratios_with_its_interval)
{
    const paired_case cases[] = {
        // Both fillers slowed alike from round to round: the ratio holds
        // exactly, however far the medians spread.
        {"common drift cancels", {2, 4, 6}, {1, 2, 3}, true, 2.0, 2.0, 2.0},
        // Five rounds give the whole range of the ratios.
        {"whole range", {3, 2, 4, 2, 2}, {1, 1, 2, 1, 1}, true, 2.0, 2.0, 3.0},
        // Nine rounds leave out the most extreme ratio at either end
        // (ranks 2 and 8 of 9).
        {"extremes left out",
         {1.0, 1.5, 2.0, 2.0, 2.0, 2.0, 2.0, 2.5, 9.0},
         {1, 1, 1, 1, 1, 1, 1, 1, 1},
         true,
         2.0,
         1.5,
         2.5},
        // A round where the reference has no time is left out.
        {"empty round left out", {4, 6, 100}, {2, 3, 0}, true, 2.0, 2.0, 2.0},
        {"nothing left", {4}, {0}, false, 0, 0, 0},
    };
    for (const paired_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> scratch(c.a.size());
        const ratio_interval r = compute_paired_ratio_interval(
            c.a.data(), c.b.data(), int32_t(c.a.size()), scratch.data(), 0.95);
        EXPECT_EQ(r.known, c.known);
        if (!r.known) continue;
        EXPECT_DOUBLE_EQ(r.ratio, c.ratio);
        EXPECT_DOUBLE_EQ(r.low, c.low);
        EXPECT_DOUBLE_EQ(r.high, c.high);
    }
}

} // namespace
