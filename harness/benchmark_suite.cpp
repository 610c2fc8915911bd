#include "harness/benchmark_suite.h"

#include <new>

#include "harness/animation_matrix.h"
#include "harness/instruction_region.h"

benchmark_suite::~benchmark_suite()
{
    // Tests (and every handle a filler made) go before the fillers.
    for (int32_t i = 0; i < test_count; ++i) {
        if (tests && tests[i]) delete tests[i];
        if (test_names) delete[] test_names[i];
    }
    delete[] tests;
    delete[] test_names;
    for (int32_t i = 0; i < filler_count; ++i) {
        if (fillers && fillers[i]) delete fillers[i];
        if (filler_names) delete[] filler_names[i];
    }
    delete[] fillers;
    delete[] filler_names;
    delete[] run_counts;
    delete[] elapsed_us;
    delete[] test_scales;
}

bool benchmark_suite::setup(test_case** tests_in, char** test_names_in,
                            int32_t test_count_in, filler** fillers_in,
                            char** filler_names_in, int32_t filler_count_in)
{
    tests = tests_in;
    test_names = test_names_in;
    test_count = test_count_in;
    fillers = fillers_in;
    filler_names = filler_names_in;
    filler_count = filler_count_in;

    // Negative counts hold nothing; never ask for a negative-size array.
    const int32_t slots = slot_count() > 0 ? slot_count() : 0;
    const int32_t ntests = test_count > 0 ? test_count : 0;
    run_counts = new (std::nothrow) int32_t[slots];
    elapsed_us = new (std::nothrow) int32_t[slots];
    test_scales = new (std::nothrow) float[ntests];
    if (!run_counts || !elapsed_us || !test_scales) return false;
    for (int32_t i = 0; i < ntests; ++i) test_scales[i] = 1.0f;
    return true;
}

void benchmark_suite::set_test_scale(int32_t index, float factor)
{
    if (index >= 0 && index < test_count) test_scales[index] = factor;
}

void benchmark_suite::run_step(render_target& target)
{
    const int32_t n = slot_count();
    if (current >= n) {
        target.flush();
        return;
    }
    if (current < 0 || run_counts[current] > iteration_limit) {
        ++current;
        if (current >= n) return; // the step that finishes the suite does nothing else
        reset_slot(current);
    }
    const int32_t t = current % test_count;
    const int32_t f = current / test_count;

    matrix_f m;
    frame_matrix(m);

    // Only execute lies between the two wall readings; the CPU readings
    // stay outside them, the probe's outside those.
    if (probe) probe->before_run();
    const int64_t cpu_start = counter->thread_cpu_ns();
    const int64_t start = counter->ticks();
    begin_counted_fill();
    tests[t]->execute(*fillers[f], target, m);
    end_counted_fill();
    const int64_t end = counter->ticks();
    const int64_t cpu_end = counter->thread_cpu_ns();
    if (probe) probe->after_run(current);
    const int64_t rate = counter->ticks_per_second();

    // Whole microseconds, truncated toward zero. A clock that reports no rate
    // cannot convert ticks: the run adds 0 us but still counts.
    const int64_t us = rate != 0 ? (end - start) * 1000000 / rate : 0;
    // 32-bit wrapping sum of the quotient's low 32 bits, done unsigned.
    elapsed_us[current] = int32_t(uint32_t(elapsed_us[current]) + uint32_t(uint64_t(us)));
    run_counts[current] += 1;
    if (observer) observer->on_run(current, end - start, rate, cpu_end - cpu_start);
}

void benchmark_suite::frame_matrix(matrix_f& m)
{
    m = animation_matrix({pivot_x, pivot_y}, {offset_x, offset_y}, angle,
                         test_scales[current % test_count] * scale);
    offset_x += drift_x;
    offset_y += drift_y;
    angle += spin;
}

void benchmark_suite::reset_slot(int32_t index)
{
    if (index >= 0 && index < slot_count()) {
        run_counts[index] = 0;
        elapsed_us[index] = 0;
    }
    offset_x = start_offset.x;
    offset_y = start_offset.y;
    angle = 0.0f;
}

int32_t benchmark_suite::slot_elapsed_us(int32_t s) const
{
    return s >= 0 && s < started_count() ? elapsed_us[s] : 0;
}

int32_t benchmark_suite::slot_run_count(int32_t s) const
{
    return s >= 0 && s < started_count() ? run_counts[s] : 0;
}

const char* benchmark_suite::slot_filler_name(int32_t s) const
{
    return filler_names ? filler_names[s / test_count] : nullptr;
}

const char* benchmark_suite::slot_test_name(int32_t s) const
{
    return test_names ? test_names[s % test_count] : nullptr;
}
