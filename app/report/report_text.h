// The report's text on standard output: the overlay's lines, then the
// statistics table, then, with several fillers, the comparison table, with
// several rounds the table of intervals, and with the accuracy pass the
// accuracy table.
//
// Results are keyed as result_layout says (filler-major, fillers in the
// order given).
#ifndef APP_REPORT_REPORT_TEXT_H
#define APP_REPORT_REPORT_TEXT_H

#include <cstdint>
#include <cstdio>

#include "app/report/benchmark_result.h"
#include "app/report/report_options.h"
#include "app/report/round_results.h"

// One line per key, exactly as the window's overlay draws it ("<filler>:
// <test> <average> ms"), from the suite's microsecond sums and run counts
// per key. A key whose line the overlay would leave blank prints an empty
// line; a key whose result has a note (results, when given) ends in "n/a"
// or "failed" instead of a time.
void print_overlay_lines(FILE* out, const result_layout& layout,
                         const int32_t* elapsed_us, const int32_t* run_counts,
                         const benchmark_result* results = nullptr);

// A header and one row per result: name, runs, then mean, median, min, max
// and standard deviation of one run in milliseconds.
void print_statistics_table(FILE* out, const benchmark_result* results, int32_t count);

// Per test, each filler's median in milliseconds and its ratio to the median
// of filler index reference.
void print_comparison_table(FILE* out, const result_layout& layout,
                            const benchmark_result* results, int32_t reference);

// Per test and filler, the median of the rounds' medians with its interval,
// and for fillers other than reference the median of its per-round ratios
// to it with their interval (compute_paired_ratio_interval); "noisy" ends a
// row whose median or ratio interval is wider than noisy_half_width allows. The heading
// gives the intervals' coverage for rounds medians, and the rounds that 95 % takes when
// it falls short.
void print_interval_table(FILE* out, const result_layout& layout,
                          const benchmark_result* results, int32_t reference,
                          int32_t rounds);

// a's ratio to ref round by round, on the tables' clock, with its interval
// (compute_paired_ratio_interval); rounds where either ran nothing are left
// out.
ratio_interval paired_ratio(const benchmark_result& a, const benchmark_result& ref);

// The fewest rounds whose medians give an interval of median_confidence.
int32_t rounds_for_median_confidence();

// One row per result against the exact reference, the worse of the first
// and last frame: area error in per cent (signed), mean and largest absolute
// error in levels of 1/255, pixels more than 16 levels off. Results without
// a measurement show dashes.
void print_accuracy_table(FILE* out, const benchmark_result* results, int32_t count);

// Everything above in that order, blank lines between, for a run with
// these options whose rounds were summarized into results; then flushes.
void print_report(FILE* out, const report_options& options, const round_results& rounds,
                  const benchmark_result* results);

#endif
