#include "app/report/median_interval.h"

#include <algorithm>
#include <cmath>

#include "app/report/sorted_median.h"

order_interval median_order_interval(int32_t count, double confidence)
{
    if (count <= 0) return {0, -1, 0.0};
    const double n = count;
    const double tail = (1.0 - confidence) / 2.0;
    // The binomial terms in logs: 2^-n underflows a double past n = 1074.
    double log_pmf = -n * std::log(2.0); // log P(B = 0)
    double below = std::exp(log_pmf);    // P(B <= k - 1) for the current k
    int32_t k = 1;
    // Widen k while the next interval still keeps both tails within tail,
    // and while it keeps at least one sample.
    while (2 * (k + 1) <= count + 1) {
        log_pmf += std::log((n - k + 1) / k); // P(B = k) from P(B = k - 1)
        const double next_below = below + std::exp(log_pmf);
        if (next_below > tail) break;
        below = next_below;
        ++k;
    }
    return {k - 1, count - k, std::max(0.0, 1.0 - 2.0 * below)};
}

median_interval compute_median_interval(double* samples, int32_t count, double confidence)
{
    median_interval m;
    if (count <= 0) return m;
    std::sort(samples, samples + count);
    m.count = count;
    m.median = sorted_median(samples, count);
    const order_interval o = median_order_interval(count, confidence);
    m.low = samples[o.lower];
    m.high = samples[o.upper];
    m.coverage = o.coverage;
    return m;
}

ratio_interval compute_paired_ratio_interval(const double* a, const double* b,
                                             int32_t count, double* scratch,
                                             double confidence)
{
    int32_t n = 0;
    for (int32_t r = 0; r < count; ++r)
        if (b[r] > 0.0) scratch[n++] = a[r] / b[r];
    ratio_interval out;
    if (n == 0) return out;
    const median_interval m = compute_median_interval(scratch, n, confidence);
    out.known = true;
    out.ratio = m.median;
    out.low = m.low;
    out.high = m.high;
    return out;
}

bool interval_is_noisy(double centre, double low, double high)
{
    return (high - low) / 2.0 > noisy_half_width * std::fabs(centre);
}
