// The clocks that time each run: a monotonic 64-bit tick count and its rate
// (wall time), and the CPU time the calling thread has used.
//
// The suite reads, in this order: thread_cpu_ns(), ticks(), the timed
// region, ticks(), thread_cpu_ns(), then ticks_per_second(). The CPU readings
// enclose the wall readings so that the wall region stays exactly the code
// under test. Tests substitute a fake to pin down the microsecond arithmetic
// and that order.
#ifndef HARNESS_TICK_COUNTER_H
#define HARNESS_TICK_COUNTER_H

#include <cstdint>

class tick_counter
{
public:
    virtual int64_t ticks() = 0;
    virtual int64_t ticks_per_second() = 0;
    // CPU time of the calling thread [ns]: time the thread ran, not time it
    // waited for the processor, so a busy machine inflates it less.
    virtual int64_t thread_cpu_ns() = 0;

protected:
    ~tick_counter() {}
};

// CLOCK_MONOTONIC in nanoseconds: rate 1,000,000,000; thread CPU time from
// CLOCK_THREAD_CPUTIME_ID.
tick_counter& monotonic_counter();

#endif
