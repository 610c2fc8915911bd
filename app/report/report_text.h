// The report's text on standard output: the overlay's lines, then the
// statistics table, then, with several fillers, the comparison table.
#ifndef APP_REPORT_REPORT_TEXT_H
#define APP_REPORT_REPORT_TEXT_H

#include <cstdint>
#include <cstdio>

#include "app/report/benchmark_json.h"
#include "harness/benchmark_suite.h"

// One line per started slot, exactly as the window's overlay draws it
// ("<filler>: <test> <average> ms", from the suite's microsecond sums). A
// slot whose line the overlay would leave blank prints an empty line.
void print_overlay_lines(FILE* out, const benchmark_suite& suite);

// A header and one row per result: name, runs, then mean, median, min, max
// and standard deviation of one run in milliseconds.
void print_statistics_table(FILE* out, const benchmark_result* results,
                            int32_t count);

// Per test, each filler's median in milliseconds and its ratio to the median
// of filler index reference. results holds one entry per slot, in slot order
// (filler-major).
void print_comparison_table(FILE* out, const benchmark_suite& suite,
                            const benchmark_result* results, int32_t reference);

// One row per result against the exact reference, the worse of the first
// and last frame: area error in per cent (signed), mean and largest absolute
// error in levels of 1/255, pixels more than 16 levels off. Results without
// a measurement show dashes.
void print_accuracy_table(FILE* out, const benchmark_result* results,
                          int32_t count);

#endif
