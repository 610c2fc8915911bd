// Writes results in the JSON layout of Google Benchmark 1.7, so that its
// compare.py and other tooling read them: a "context" object, then per test
// one "iteration" entry (iterations = timed runs, real_time = mean time of
// one run) followed by "aggregate" entries over the per-run times: mean,
// median, stddev, cv (stddev / mean, unit "percentage"), min and max. With
// an accuracy pass the iteration entry also carries its four figures as
// user counters.
//
// Units: every time in milliseconds (time_unit "ms"). The suite's counter
// measures wall time only, so cpu_time repeats real_time.
#ifndef APP_REPORT_BENCHMARK_JSON_H
#define APP_REPORT_BENCHMARK_JSON_H

#include <cstdint>
#include <cstdio>

#include "app/report/accuracy_pass.h"
#include "app/report/host_context.h"
#include "app/report/run_statistics.h"

struct benchmark_result
{
    const char* name; // becomes "name" and "run_name"
    run_statistics stats;
    // Errors against the exact reference, written as the counters
    // area_error_pct, mean_abs_error, max_abs_error and pixels_off_16 of the
    // iteration entry; none when not measured.
    accuracy_figures accuracy;
};

// Writes the whole document; errors show in ferror(out).
void write_benchmark_json(FILE* out, const host_context& context,
                          const benchmark_result* results, int32_t count);

// text as a JSON string literal, quotes included: '"', '\\' and control
// characters escaped, other bytes (UTF-8) as they are.
void write_json_string(FILE* out, const char* text);

#endif
