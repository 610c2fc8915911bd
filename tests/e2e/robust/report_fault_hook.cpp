// Linked into a test build of the report program: arms the allocation
// fault from ALLOC_FAULT_AT (a count of nothrow allocations, from 1) before
// main runs, and on exit says on stderr whether it fired:
//   alloc_fault refused <k>
//   alloc_fault none refused, <n> allocations
#include <cstdio>
#include <cstdlib>

#include "alloc_fault.h"

namespace {

struct fault_from_environment
{
    fault_from_environment()
    {
        if (const char* k = std::getenv("ALLOC_FAULT_AT")) alloc_fault_arm(std::atoll(k));
    }

    ~fault_from_environment()
    {
        if (alloc_fault_fired())
            std::fprintf(stderr, "alloc_fault refused %lld\n",
                         static_cast<long long>(alloc_fault_count()));
        else
            std::fprintf(stderr, "alloc_fault none refused, %lld allocations\n",
                         static_cast<long long>(alloc_fault_count()));
    }
};

const fault_from_environment hook;

} // namespace
