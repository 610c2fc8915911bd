#include "harness/tick_counter.h"

#include <time.h>

namespace {

class monotonic_ns_counter final : public tick_counter
{
public:
    int64_t ticks() override
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    int64_t ticks_per_second() override { return 1000000000; }
};

} // namespace

tick_counter& monotonic_counter()
{
    static monotonic_ns_counter counter;
    return counter;
}
