// Collects the wall and thread CPU duration of every timed run of a suite,
// beside the suite's own whole-microsecond sums, for per-run statistics.
//
// Calling order: reserve for the suite's slot count and runs per slot, set
// as the suite's observer, step the suite; read durations_ms per slot
// between steps or afterwards; clear before the next round's suite. The suite calls
// on_run after its second counter reading, so recording costs nothing inside the timed
// region; the storage is allocated once by reserve and on_run never allocates.
//
// Units: milliseconds of one run; wall time converted from the counter's
// ticks with its rate, CPU time from nanoseconds, both at full resolution.
#ifndef APP_REPORT_RUN_RECORDER_H
#define APP_REPORT_RUN_RECORDER_H

#include <cstdint>

#include "harness/benchmark_suite.h"

class run_recorder final : public run_observer
{
public:
    run_recorder() = default;
    run_recorder(const run_recorder&) = delete;
    run_recorder& operator=(const run_recorder&) = delete;
    ~run_recorder();

    // Room for runs_per_slot runs in each of slot_count slots; clears what
    // was recorded. False when memory ran out (nothing is held then).
    bool reserve(int32_t slot_count, int32_t runs_per_slot);

    // Forgets what was recorded and keeps the room, for the next round.
    void clear();

    // Runs of an unknown slot, or past a slot's room, are counted in
    // total_runs but not stored. A rate of 0 records a wall duration of 0.
    void on_run(int32_t slot, int64_t ticks, int64_t ticks_per_second,
                int64_t cpu_ns) override;

    int32_t slot_count() const { return slots; }
    // Stored runs of slot (0 for an unknown slot).
    int32_t run_count(int32_t slot) const;
    // The slot's stored wall (durations_ms) and CPU durations in run order;
    // null for an unknown slot.
    double* durations_ms(int32_t slot);
    double* cpu_durations_ms(int32_t slot);

    // Every run reported so far, and the slot of the latest (-1 before any).
    int64_t total_runs() const { return runs_seen; }
    int32_t last_slot() const { return latest_slot; }

private:
    void release();

    int32_t slots = 0;
    int32_t room = 0;
    double* durations = nullptr;     // slots * room, slot-major
    double* cpu_durations = nullptr; // the same layout
    int32_t* counts = nullptr;
    int64_t runs_seen = 0;
    int32_t latest_slot = -1;
};

#endif
