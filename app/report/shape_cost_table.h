// The table of time per shape for the tests that fill a batch of many
// shapes (the shape and text sets): each filler's median time of one run
// divided by the shapes one run fills.
#ifndef APP_REPORT_SHAPE_COST_TABLE_H
#define APP_REPORT_SHAPE_COST_TABLE_H

#include <cstdio>

#include "app/report/benchmark_result.h"

// Median microseconds of one shape: the result's median [ms] x 1000 /
// shapes_per_run; 0 when it fills no batch or has a note.
double median_us_per_shape(const benchmark_result& result);

// One row per batch test, one column per filler, after a blank line; prints
// nothing when no test fills a batch.
void print_shape_cost_table(FILE* out, const result_layout& layout,
                            const benchmark_result* results);

#endif
