// The report's two charts as PNG files: the median time of one run per
// filler and test, and with the accuracy pass the mean error against exact
// coverage, each drawn by draw_bar_chart into an image of its own.
#ifndef APP_REPORT_BAR_CHART_WRITER_H
#define APP_REPORT_BAR_CHART_WRITER_H

#include <cstddef>
#include <cstdio>

#include "app/report/atomic_output_file.h"
#include "app/report/benchmark_result.h"

enum class chart_figure { median_time, mean_error };

// Draws one value per result (stats.median in ms, or accuracy.mean_abs_error
// in levels; a result with a note shows its note) and writes the chart as a
// PNG through file, which is open, then commits it. False, with errno set
// (ENOMEM when memory ran out), otherwise.
bool write_bar_chart(atomic_output_file& file, const result_layout& layout,
                     const benchmark_result* results, chart_figure figure);

// The same PNG into out, an open stream, for a page to carry inline.
bool write_bar_chart_png(FILE* out, const result_layout& layout,
                         const benchmark_result* results, chart_figure figure);

// The accuracy chart's path beside chart: "-accuracy" before a ".png"
// ending, or "-accuracy.png" appended. False when it does not fit in size
// bytes.
bool accuracy_chart_path(char* out, std::size_t size, const char* chart);

// A chart's path beside chart: suffix before a ".png" ending, or suffix and
// ".png" appended. False when it does not fit in size bytes.
bool chart_path_beside(char* out, std::size_t size, const char* chart, const char* suffix);

#endif
