// Confidence intervals for a median and for the ratio of two fillers' times
// paired round by round, with no assumption about the shape of the
// distribution of run times.
//
// The median's interval is [x(k), x(n + 1 - k)] of the n sorted samples
// (ranks from 1). The population median lies below x(k) only when fewer
// than k samples fall below it, so for independent samples of a continuous
// distribution the interval holds it with probability
//     coverage = 1 - 2 P(B <= k - 1),  B ~ Binomial(n, 1/2).
// k is the largest that still reaches the confidence asked. When even k = 1
// (the whole range) falls short, as for n < 6 at 95 %, the whole range is
// given with the coverage it has: the caller sees coverage < confidence.
//
// Units: those of the samples (the report passes milliseconds per run).
#ifndef APP_REPORT_MEDIAN_INTERVAL_H
#define APP_REPORT_MEDIAN_INTERVAL_H

#include <cstdint>

// The confidence the report asks for.
constexpr double median_confidence = 0.95;
// An interval whose half-width exceeds this fraction of its centre is too
// wide to tell a 5 % difference: the report marks it noisy.
constexpr double noisy_half_width = 0.05;

// 0-based indices into the sorted samples: [lower, upper] = [k - 1, n - k].
// For count <= 0: lower 0, upper -1 and coverage 0.
struct order_interval
{
    int32_t lower;
    int32_t upper;
    double coverage; // probability, 0 to 1
};

order_interval median_order_interval(int32_t count, double confidence);

struct median_interval
{
    int32_t count = 0;
    double median = 0.0; // mean of the two middle samples for an even count
    double low = 0.0;
    double high = 0.0;
    double coverage = 0.0;
};

// Sorts samples. All fields are 0 when count <= 0.
median_interval compute_median_interval(double* samples, int32_t count,
                                        double confidence);

// A ratio of two fillers' times with its interval.
struct ratio_interval
{
    bool known = false;
    double ratio = 0.0;
    double low = 0.0;
    double high = 0.0;
};

// The median of the per-round ratios a[r] / b[r] with its interval at
// confidence, from the same order statistics as a median's. A round runs
// both fillers within the same minute or so, and a slow stretch of the
// machine slows both: pairing them by round cancels what they share, where
// bounds made from the two medians' intervals would add it up instead.
// Rounds where b is not positive are left out; known is false when none is
// left. scratch holds count doubles.
ratio_interval compute_paired_ratio_interval(const double* a, const double* b,
                                             int32_t count, double* scratch,
                                             double confidence);

// Half of (high - low) exceeds noisy_half_width times centre.
bool interval_is_noisy(double centre, double low, double high);

#endif
