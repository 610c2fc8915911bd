// The chart of time per shape against shape size for the shape and text
// sets: both axes logarithmic, one line per filler and set in the filler's
// bar colour (solid for the shapes, dashed for the text), so the size where
// a filler's cost per call stops mattering shows as the bend of its line.
//
// Units: microseconds per shape (median of one run / shapes per run)
// against the size [pixels]: the box of a shape, the em of a glyph.
#ifndef APP_REPORT_SHAPE_COST_CHART_H
#define APP_REPORT_SHAPE_COST_CHART_H

#include <cstddef>

#include "app/report/atomic_output_file.h"
#include "app/report/benchmark_result.h"
#include "app/test_list.h"

constexpr int shape_cost_chart_width = 960;
constexpr int shape_cost_chart_height = 540;

// True when tests hold a batch of the shape or text set.
bool has_shape_batches(const test_list& tests);

// Draws the chart of results (laid out as layout, tests in tests' order)
// and writes it as a PNG through file, which is open, then commits it.
// False, with errno set (ENOMEM when memory ran out), otherwise.
bool write_shape_cost_chart(atomic_output_file& file, const result_layout& layout,
                            const benchmark_result* results, const test_list& tests);

// The chart's path beside chart: "-shape-cost" before a ".png" ending, or
// "-shape-cost.png" appended. False when it does not fit in size bytes.
bool shape_cost_chart_path(char* out, std::size_t size, const char* chart);

#endif
