// Event counters around every timed fill (--counters): cycles,
// instructions, branch and cache misses from the processor's
// performance-monitoring unit when the machine has one, and the kernel's
// context switches, CPU migrations and page faults, through perf_event_open
// on the benchmark's thread. Read just outside the suite's CPU-time
// readings (run_probe), so neither clock pays for them.
//
// Calling order: open (on the thread that fills), reserve once the first
// round is wired, set as the suite's probe; clear_slots before each round,
// take_round after it; then read round_figures per key.
//
// A counter that cannot be opened is left out: its figures stay unknown.
// Where the kernel forbids counting its own work (perf_event_paranoid > 1
// without privilege) the switches and page faults come from getrusage and
// migrations are unknown: counting only user mode would read them as 0.
//
// Ownership: owns its descriptors and arrays; closes them when destroyed.
#ifndef APP_REPORT_FILL_COUNTERS_H
#define APP_REPORT_FILL_COUNTERS_H

#include <cstdint>
#include <cstdio>

#include "app/report/benchmark_result.h"
#include "app/report/fill_counter_figures.h"
#include "harness/benchmark_suite.h"

struct report_round;

class fill_counters final : public run_probe
{
public:
    fill_counters();
    fill_counters(const fill_counters&) = delete;
    fill_counters& operator=(const fill_counters&) = delete;
    ~fill_counters();

    void open();
    bool available(int32_t id) const { return source[id] != source_none; }
    bool hardware_available() const;

    // Room for slot_count slots and keys * rounds results. False when
    // memory ran out.
    bool reserve(int32_t slot_count, int32_t keys, int32_t rounds);
    void clear_slots();

    void before_run() override;
    void after_run(int32_t slot) override;

    // Files round's slots under their keys.
    void take_round(int32_t round, const report_round& wired);

    // key's figures, one per round in round order.
    const fill_counter_figures* round_figures(int32_t key) const;

private:
    enum source_kind { source_none, source_perf, source_rusage };
    struct reading
    {
        double value[fill_counter_count];
        double enabled[fill_counter_count]; // ns the counter was enabled
        double running[fill_counter_count]; // ns it was on the processor
    };

    void read_all(reading& out) const;
    void release();

    source_kind source[fill_counter_count];
    int fd[fill_counter_count];
    reading start = {};
    fill_counter_figures* slots = nullptr;
    int32_t slot_total = 0;
    fill_counter_figures* figures = nullptr; // key-major, then round
    int32_t key_total = 0, round_total = 0;
};

// Per key, the figures of every round pooled (results carry them, one per
// round): per fill the four hardware counters, the software ones, and how
// many fills saw a switch or migration; "-" for what was not counted. The
// heading says once when no hardware counter counted anything, and a line
// after the table tells the switches and migrations the timed regions saw.
void print_counter_table(FILE* out, const benchmark_result* results, int32_t count);

#endif
