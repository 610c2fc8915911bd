// Random self-crossing rings under random matrices for the accumulation
// fuzz tests: long-edged polygons, free-hand scribbles of sub-pixel steps
// and jittered stars, placed to cross every side of small images of odd
// sizes. A seed gives the same case on every machine and library.
#ifndef TESTS_ACCUMULATION_FUZZ_CASES_H
#define TESTS_ACCUMULATION_FUZZ_CASES_H

#include <cstdint>

#include "accumulation_test_support.h"
#include "harness/seeded_random.h"

const double two_pi = 6.283185307179586;

typedef seeded_random random_source;

struct fuzz_case
{
    rings_f rings;
    matrix_f matrix;
    int width, height; // [pixels]
};

fuzz_case make_fuzz_case(uint64_t seed);

// How many seeds a fuzz test runs: ACCUMULATION_FUZZ_CASES when it holds a
// positive number, else fallback.
uint64_t fuzz_case_count(uint64_t fallback);

#endif
