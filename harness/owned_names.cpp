#include "harness/owned_names.h"

#include <cstring>
#include <new>

char* copy_c_string(const char* s)
{
    const std::size_t n = std::strlen(s) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

void release_filler_list(filler** fillers, char** names, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (fillers) delete fillers[i];
        if (names) delete[] names[i];
    }
    delete[] fillers;
    delete[] names;
}
