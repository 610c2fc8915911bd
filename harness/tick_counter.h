// The clock that times each run: a monotonic 64-bit tick count and its rate.
//
// The suite reads ticks() immediately before and after the timed region and
// ticks_per_second() after it. Tests substitute a fake to pin down the
// microsecond arithmetic.
#ifndef HARNESS_TICK_COUNTER_H
#define HARNESS_TICK_COUNTER_H

#include <cstdint>

class tick_counter
{
public:
    virtual int64_t ticks() = 0;
    virtual int64_t ticks_per_second() = 0;

protected:
    ~tick_counter() {}
};

// CLOCK_MONOTONIC in nanoseconds: rate 1,000,000,000.
tick_counter& monotonic_counter();

#endif
