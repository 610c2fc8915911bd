// The files the report writes besides standard output: JSON (--json), the
// PNG directory (--png; its images are written during the run) and the
// charts (--chart, and with the accuracy pass a second chart beside it,
// with the shape or text sets one of time per shape).
//
// Calling order: open before the benchmark runs, so that a bad path costs
// no waiting; write once the results are summarized. Each file is written
// through an atomic_output_file made by open: one that is never written
// is removed when the object is destroyed.
#ifndef APP_REPORT_REPORT_OUTPUTS_H
#define APP_REPORT_REPORT_OUTPUTS_H

#include "app/report/atomic_output_file.h"
#include "app/report/benchmark_result.h"
#include "app/report/report_options.h"
#include "app/report/round_results.h"
#include "app/test_list.h"

class report_outputs
{
public:
    // Makes the temporary files and checks the PNG directory: 0, or the
    // exit status after saying which output cannot be written. With tests
    // that hold a shape or text batch, --chart gets the chart of time per
    // shape beside it.
    int open(const report_options& options, const test_list* tests = nullptr);

    // The JSON (its context names executable and carries each drawing's
    // counts) and the charts from the
    // summarized rounds: 0, or the exit status after saying which output
    // could not be written.
    int write(const report_options& options, const test_list& tests,
              const round_results& rounds, const benchmark_result* results,
              const char* executable);

private:
    atomic_output_file json;
    atomic_output_file chart;
    atomic_output_file accuracy_chart;
    char accuracy_chart_name[4096] = "";
    atomic_output_file shape_chart;
    char shape_chart_name[4096] = "";
};

#endif
