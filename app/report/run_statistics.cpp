#include "app/report/run_statistics.h"

#include <algorithm>
#include <cmath>

#include "app/report/sorted_median.h"

run_statistics compute_run_statistics(double* samples, int32_t count)
{
    run_statistics s;
    if (count <= 0) return s;
    std::sort(samples, samples + count);
    s.count = count;
    s.min = samples[0];
    s.max = samples[count - 1];
    s.median = sorted_median(samples, count);

    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) sum += samples[i];
    s.mean = sum / count;
    if (count < 2) return s;
    // Two passes: squares of deviations, not the difference of two large
    // sums, which loses the digits of a small spread.
    double squares = 0.0;
    for (int32_t i = 0; i < count; ++i)
        squares += (samples[i] - s.mean) * (samples[i] - s.mean);
    s.stddev = std::sqrt(squares / (count - 1));
    return s;
}
