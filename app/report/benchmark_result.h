// What the report prints and writes for one filler and test: statistics over
// every timed run of every round, each round's mean and median, and an
// interval for the median from the rounds' medians.
//
// Results are keyed, not slotted: result k belongs to filler k / test_count
// (in the order the fillers were given) and test k % test_count, whatever
// order a round ran them in. result_layout names them.
//
// Units: milliseconds of one run.
#ifndef APP_REPORT_BENCHMARK_RESULT_H
#define APP_REPORT_BENCHMARK_RESULT_H

#include <cstdint>

#include "app/report/accuracy_pass.h"
#include "app/report/fill_counter_figures.h"
#include "app/report/median_interval.h"
#include "app/report/run_statistics.h"

struct round_summary
{
    int32_t runs = 0;
    double wall_ms = 0.0; // mean
    double cpu_ms = 0.0;  // mean
    double wall_median_ms = 0.0;
    double cpu_median_ms = 0.0;
};

struct benchmark_result
{
    const char* name = ""; // "<filler>/<test>"; becomes "name" and "run_name"
    // On the clock the tables show (a copy of wall or cpu).
    run_statistics stats;
    // Median of the rounds' medians with its interval, on the same clock:
    // rounds, not runs, are what repeats independently of slow noise.
    median_interval interval;
    run_statistics wall;
    run_statistics cpu;
    const round_summary* rounds = nullptr; // round_count entries, in round order
    int32_t round_count = 0;
    bool cpu_clock = false; // stats and interval are on thread CPU time
    // Errors against the exact reference (first round's first and last
    // frame); not measured with --no-accuracy.
    accuracy_figures accuracy;
    // Why the filler was left out of this test ("n/a: ...", "failed: ...");
    // null when it ran. The figures above mean nothing then.
    const char* note = nullptr;
    // Instructions per fill under callgrind (--instructions); negative
    // when not counted.
    double instructions = -1.0;
    // Event counters, one per round (--counters); null without.
    const fill_counter_figures* counters = nullptr;
    // Shapes one run fills, for a batch of the shape or text set (the
    // tables and JSON then give the time per shape too); 0 otherwise.
    int32_t shapes_per_run = 0;
};

struct result_layout
{
    const char* const* filler_names = nullptr;
    int32_t filler_count = 0;
    const char* const* test_names = nullptr;
    int32_t test_count = 0;
};

#endif
