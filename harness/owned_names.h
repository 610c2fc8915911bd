// Helpers for the ownership rule of filler lists and names: names handed to
// a suite are heap copies of C strings (new[]), released with delete[].
#ifndef HARNESS_OWNED_NAMES_H
#define HARNESS_OWNED_NAMES_H

#include <cstdint>

#include "harness/interfaces.h"

// A new[] copy of s, terminator included; null when memory runs out.
char* copy_c_string(const char* s);

// Releases a filler list that no suite has taken over: each of the count
// fillers and names (null entries skipped), then both arrays (either may be
// null, in which case its entries are not visited).
void release_filler_list(filler** fillers, char** names, int32_t count);

#endif
