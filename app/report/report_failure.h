// How agg_perf_report says it failed: one line on standard error naming the
// program, and the exit status that goes with it. Each function returns the
// status for main to return.
#ifndef APP_REPORT_REPORT_FAILURE_H
#define APP_REPORT_REPORT_FAILURE_H

constexpr int exit_failure = 1; // an output could not be written, or no memory
constexpr int exit_usage = 2;

extern const char report_program[]; // "agg_perf_report"

int fail_memory();

// A write that failed, from errno: exhausted memory (ENOMEM, from fopen, a
// stdio buffer or libpng) is told as such, the one failure the benchmark
// expects; anything else as "cannot write <what> '<path>'".
int fail_write(const char* what, const char* path);

// A fill that did not draw: no time is printed for a run that did nothing.
// Either name may be null.
int fail_fill(const char* filler_name, const char* test_name, const char* why);

#endif
