#include "harness/address_space.h"

#include <sys/mman.h>

bool address_space_left(std::size_t bytes)
{
    if (bytes == 0) return true;
    // MAP_NORESERVE: no commit charge, so only the address-space limit
    // decides, as it does for the library's own allocations.
    void* block = mmap(nullptr, bytes, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return false;
    munmap(block, bytes);
    return true;
}
