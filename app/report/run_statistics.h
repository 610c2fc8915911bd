// Summary of one test's per-run durations, as the report prints them and
// writes them to JSON.
//
// Units: whatever the samples are in (the report passes milliseconds of one
// run, converted from counter ticks at full resolution).
#ifndef APP_REPORT_RUN_STATISTICS_H
#define APP_REPORT_RUN_STATISTICS_H

#include <cstdint>

struct run_statistics
{
    int32_t count = 0;
    double mean = 0.0;
    double median = 0.0; // mean of the two middle samples for an even count
    double min = 0.0;
    double max = 0.0;
    // Sample standard deviation (divides by count - 1), the estimate
    // benchmark tooling reports; 0 for fewer than two samples.
    double stddev = 0.0;
};

// Reorders samples (sorts them). All fields are 0 when count <= 0.
run_statistics compute_run_statistics(double* samples, int32_t count);

#endif
