// The ownership of filler lists on their way to a suite: names handed to a
// suite are heap copies of C strings (new[]), released with delete[]; the
// fillers and names arrays are new[] arrays held by the holders below until
// benchmark_suite::setup takes them over (hand over with release()).
#ifndef HARNESS_OWNED_NAMES_H
#define HARNESS_OWNED_NAMES_H

#include <cstdint>
#include <memory>

#include "harness/interfaces.h"

// A new[] copy of s, terminator included; null when memory runs out.
char* copy_c_string(const char* s);

// Delete the count entries of the array they hold (null entries skipped),
// then the array.
struct filler_array_deleter
{
    int32_t count = 0;
    void operator()(filler** fillers) const;
};
struct name_array_deleter
{
    int32_t count = 0;
    void operator()(char** names) const;
};

typedef std::unique_ptr<filler*[], filler_array_deleter> owned_filler_array;
typedef std::unique_ptr<char*[], name_array_deleter> owned_name_array;

// Arrays of count null entries (at least one slot, so that a count of 0 is
// still a made array), made with new (std::nothrow); a null holder when
// memory runs out.
owned_filler_array new_filler_array(int32_t count);
owned_name_array new_name_array(int32_t count);

#endif
