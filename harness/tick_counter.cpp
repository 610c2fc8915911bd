/*
 * Reads two POSIX clocks as 64-bit nanosecond counts through one shared stateless object.
 */
#include "harness/tick_counter.h"

#include <time.h>

namespace {

int64_t read_ns(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    // Widened before multiplying: 3 s and 5 ns give 3000000005, too large for a signed 32-bit int.
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class monotonic_ns_counter final : public tick_counter
{
public:
    int64_t ticks() override { return read_ns(CLOCK_MONOTONIC); }
    int64_t ticks_per_second() override { return 1000000000; }
    int64_t thread_cpu_ns() override { return read_ns(CLOCK_THREAD_CPUTIME_ID); }
};

} // namespace

tick_counter& monotonic_counter()
{
    static monotonic_ns_counter counter;
    return counter;
}
