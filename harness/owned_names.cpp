/*
 * Allocates the name copies and null-filled arrays that a suite later takes over; the holders'
 * deleters free whatever was not released to it.
 */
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

void filler_array_deleter::operator()(filler** fillers) const
{
    for (int32_t i = 0; i < count; ++i) delete fillers[i];
    delete[] fillers;
}

void name_array_deleter::operator()(char** names) const
{
    for (int32_t i = 0; i < count; ++i) delete[] names[i];
    delete[] names;
}

owned_filler_array new_filler_array(int32_t count)
{
    // A negative count becomes 0. The deleter gets n, not the one-slot minimum: count 0 allocates
    // one null slot but deletes no entries.
    const int32_t n = count > 0 ? count : 0;
    return owned_filler_array(
        new (std::nothrow) filler* [n > 0 ? n : 1] {}, filler_array_deleter{n});
}

owned_name_array new_name_array(int32_t count)
{
    const int32_t n = count > 0 ? count : 0;
    return owned_name_array(
        new (std::nothrow) char* [n > 0 ? n : 1] {}, name_array_deleter{n});
}
