// The exact coverage of a fuzz case, per pixel, from exact_filler: what the
// accumulation fuzz tests measure against.
#ifndef TESTS_ACCUMULATION_EXACT_REFERENCE_H
#define TESTS_ACCUMULATION_EXACT_REFERENCE_H

#include <vector>

#include "fuzz_cases.h"

// Exact coverage of c under rule [square pixels], row-major; empty when
// the exact filler failed.
std::vector<double> exact_coverage_of(const fuzz_case& c, fill_rule rule);

#endif
