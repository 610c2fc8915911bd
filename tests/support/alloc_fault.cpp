#include "alloc_fault.h"

#include <new>

namespace {

int64_t armed_at = 0;
int64_t counted = 0;
bool fired = false;

bool refuse()
{
    ++counted;
    if (armed_at != 0 && counted == armed_at) {
        fired = true;
        return true;
    }
    return false;
}

} // namespace

void alloc_fault_arm(int64_t k)
{
    armed_at = k;
    counted = 0;
    fired = false;
}

void alloc_fault_disarm()
{
    alloc_fault_arm(0);
}
int64_t alloc_fault_count()
{
    return counted;
}
bool alloc_fault_fired()
{
    return fired;
}

// Forward to the throwing forms so that allocation and release stay paired
// with the runtime's own operator delete (sanitizers check the pairing).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    if (refuse()) return nullptr;
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    if (refuse()) return nullptr;
    try {
        return ::operator new[](n);
    } catch (...) {
        return nullptr;
    }
}
