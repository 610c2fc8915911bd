// Every timed run of every round of one report, keyed by filler (in the
// order given) and test, so that rotating the fillers between rounds leaves
// each run where it belongs.
//
// Calling order: reserve once the first round is wired (its suite tells the
// test count); after each round, take_round with that round's suite and
// recorder; then summarize (it may be called again, for the other clock),
// and read the layout and overlay sums.
//
// Ownership: owns its sample arrays and copies of the names; the results
// summarize fills point into it and live as long as it does.
//
// Units: per-run durations in milliseconds (wall and thread CPU); overlay
// sums in whole microseconds, added as the suite adds them (32-bit,
// wrapping).
#ifndef APP_REPORT_ROUND_RESULTS_H
#define APP_REPORT_ROUND_RESULTS_H

#include <cstdint>

#include "app/report/benchmark_result.h"
#include "app/report/run_recorder.h"
#include "harness/benchmark_suite.h"

class round_results
{
public:
    round_results() = default;
    round_results(const round_results&) = delete;
    round_results& operator=(const round_results&) = delete;
    ~round_results();

    // Room for rounds rounds of runs_per_round runs per filler and test.
    // False when memory ran out (nothing is held then).
    bool reserve(int32_t filler_count, int32_t test_count, int32_t rounds,
                 int32_t runs_per_round);

    // Files round's runs: the suite's slot s holds key
    // round_slot_key(filler_count, test_count, round, s). Runs beyond the
    // room are dropped. Copies the names when it first sees them.
    void take_round(int32_t round, const benchmark_suite& suite, run_recorder& recorder);

    // One result per key: statistics pooled over the rounds, and the
    // interval at median_confidence from the rounds' medians; stats and
    // interval on thread CPU time when cpu_clock, else on wall time.
    // Reorders the stored samples.
    void summarize(benchmark_result* results, bool cpu_clock);

    int32_t key_count() const { return fillers * tests; }
    result_layout layout() const;
    // The suite's microsecond sums and run counts per key, over every round.
    const int32_t* overlay_elapsed_us() const { return elapsed_us; }
    const int32_t* overlay_run_counts() const { return overlay_runs; }

private:
    void release();

    int32_t fillers = 0, tests = 0, rounds = 0, room = 0; // room per round
    double* wall = nullptr; // key-major, then round, then run: key_count * rounds * room
    double* cpu = nullptr;  // the same layout
    round_summary* means = nullptr; // key_count * rounds
    double* scratch = nullptr;      // rounds medians, for one key's interval
    int32_t* elapsed_us = nullptr;
    int32_t* overlay_runs = nullptr;
    char (*filler_text)[128] = nullptr;
    char (*test_text)[128] = nullptr;
    char (*result_text)[128] = nullptr;
    const char** filler_names = nullptr;
    const char** test_names = nullptr;
};

#endif
