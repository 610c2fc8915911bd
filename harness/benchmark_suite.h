// Runs every test against every filler, one timed run per run_step.
//
// Calling order: construct, setup (once), set_test_scale and the parameter
// fields, then run_step once per frame; the overlay reads the queries
// between steps. Slot s is (filler s / test_count, test s % test_count);
// slots run in increasing order, each for iteration_limit + 1 runs.
//
// Ownership: from the moment setup is called, whatever it returns, the suite
// owns the four arrays handed to it and everything in them (test cases,
// name strings allocated with new[], fillers); the destructor releases all
// of it exactly once, tests before fillers.
//
// Units: elapsed_us in whole microseconds (32-bit, wraps after ~35.8 min in
// one slot); angles in radians; offsets and pivot in image pixels.
#ifndef HARNESS_BENCHMARK_SUITE_H
#define HARNESS_BENCHMARK_SUITE_H

#include "harness/interfaces.h"
#include "harness/test_case.h"
#include "harness/tick_counter.h"

// Sees every timed run after the last clock reading, outside the timed
// region: slot, the run's wall duration in counter ticks, the counter's
// rate, and the thread CPU time of the run [ns]. The CPU clock is read just
// outside the wall readings, so its figure includes the two wall-clock reads
// and part of its own two reads, which are system calls: 1 to 3 us more
// than the fill itself on a virtual machine. For tools that want per-run
// figures beside the suite's microsecond sums.
class run_observer
{
public:
    virtual void on_run(int32_t slot, int64_t ticks, int64_t ticks_per_second,
                        int64_t cpu_ns) = 0;

protected:
    ~run_observer() {}
};

// Told just outside the CPU-time readings of every timed run, so that
// counters it reads bracket the fill without entering either clock's
// bracket: before_run before the first CPU reading, after_run(slot) after
// the last, before the observer hears of the run.
class run_probe
{
public:
    virtual void before_run() = 0;
    virtual void after_run(int32_t slot) = 0;

protected:
    ~run_probe() {}
};

class benchmark_suite
{
public:
    test_case** tests = nullptr;
    char** test_names = nullptr;
    int32_t test_count = 0;
    filler** fillers = nullptr;
    char** filler_names = nullptr;
    int32_t filler_count = 0;
    int32_t iteration_limit = 1000;
    int32_t* elapsed_us = nullptr;
    int32_t* run_counts = nullptr;
    int32_t current = -1;
    float pivot_x = 0.0f, pivot_y = 0.0f;
    float drift_x = 0.0f, drift_y = 0.0f;
    float spin = 0.0f;
    // Where every slot's animation starts: reset_slot puts the offset here
    // and the angle at 0.
    static constexpr point_f start_offset = {5.0f, 5.0f};
    float offset_x = start_offset.x, offset_y = start_offset.y; // rewritten by reset_slot
    float angle = 0.0f;                                         // rewritten by reset_slot
    float scale = 1.0f;
    float* test_scales = nullptr;

    // Times each run; defaults to the monotonic nanosecond clock.
    tick_counter* counter = &monotonic_counter();
    // Told of every run when set; not owned.
    run_observer* observer = nullptr;
    // Brackets every run when set; not owned.
    run_probe* probe = nullptr;

    benchmark_suite() = default;
    benchmark_suite(const benchmark_suite&) = delete;
    benchmark_suite& operator=(const benchmark_suite&) = delete;
    ~benchmark_suite();

    // Takes ownership of the four arrays, then allocates the result arrays
    // and test_scales (all 1.0). False when memory ran out; what was taken
    // and allocated is still released by the destructor.
    bool setup(test_case** tests, char** test_names, int32_t test_count, filler** fillers,
               char** filler_names, int32_t filler_count);

    // Ignored unless 0 <= index < test_count.
    void set_test_scale(int32_t index, float factor);

    // At most one timed run of the current slot into target; once finished,
    // only target.flush().
    void run_step(render_target& target);

    // The current run's matrix, animation_matrix of the pivot, the offset,
    // the angle and test_scales[test] * scale. Moves the animation on by one
    // run: the offset by the drift, the angle by the spin, as float sums.
    void frame_matrix(matrix_f& m);

    // Clears slot index's results (if it exists) and restarts the animation.
    void reset_slot(int32_t index);

    int32_t slot_count() const { return test_count * filler_count; }
    int32_t started_count() const
    {
        return current < slot_count() ? current + 1 : slot_count();
    }
    bool finished() const { return current >= slot_count(); }

    // Results of slot s; 0 for a slot that has not started.
    int32_t slot_elapsed_us(int32_t s) const;
    int32_t slot_run_count(int32_t s) const;
    // Names of slot s's filler and test (may be null).
    const char* slot_filler_name(int32_t s) const;
    const char* slot_test_name(int32_t s) const;
};

#endif
