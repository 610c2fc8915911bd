// The report's benchmark: the image, the accuracy pass's exact frames, which
// tests each filler sits out, then every round, stepped as frames step the
// window, with the checks between steps; then one result per key.
//
// Ownership: report_run owns every buffer it points to; results point into
// rounds and live as long as it does.
#ifndef APP_REPORT_REPORT_RUN_H
#define APP_REPORT_REPORT_RUN_H

#include <cstdint>

#include <agg_rendering_buffer.h>

#include "app/report/accuracy_pass.h"
#include "app/report/benchmark_result.h"
#include "app/report/fill_counters.h"
#include "app/report/filler_status.h"
#include "app/report/frame_gallery.h"
#include "app/report/report_options.h"
#include "app/report/round_results.h"
#include "app/report/run_recorder.h"
#include "app/test_list.h"

// Everything the report keeps across rounds. Keys are filler * tests + test,
// fillers in the order given, tests = tests.count().
struct report_run
{
    test_list tests; // filled by load_report_tests before run_report
    unsigned char* pixels = nullptr;
    agg::rendering_buffer image;
    run_recorder recorder;
    round_results rounds;
    benchmark_result* results = nullptr;  // per key, once run_report returns 0
    exact_frames exact;                   // empty with --no-accuracy
    accuracy_figures* accuracy = nullptr; // per key, with the accuracy pass
    key_status* status = nullptr;         // per key
    unsigned char* scratch_pixels = nullptr;
    agg::rendering_buffer scratch; // error and exact images for --png
    fill_counters counters;        // with --counters
    double* instructions = nullptr; // per key, with --instructions
    bool marks_keys = false; // under callgrind: a profile per key (instruction_count.h)
    frame_gallery gallery;         // the last frames, with --html

    report_run() = default;
    report_run(const report_run&) = delete;
    report_run& operator=(const report_run&) = delete;
    ~report_run();
};

// Keys of a run with these options and tests (results, accuracy figures,
// statuses).
int32_t report_key_count(const report_options& options, const test_list& tests);

// Runs options.rounds rounds of run.tests into run and summarizes them into run.results
// on the clock options ask for. 0, or the exit status after saying what
// failed (no memory, a fill that did not draw, an image not written).
int run_report(const report_options& options, report_run& run);

// With --instructions, before run_report: the counts per key into
// run.instructions from a run of argv under callgrind. 0, or the exit
// status after saying what failed.
int count_report_instructions(char** argv, const report_options& options, report_run& run);

#endif
