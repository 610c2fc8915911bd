// Random self-crossing rings under random matrices for the accumulation
// fuzz tests: long-edged polygons, free-hand scribbles of sub-pixel steps
// and jittered stars, placed to cross every side of small images of odd
// sizes. A seed gives the same case on every machine and library.
#ifndef TESTS_ACCUMULATION_FUZZ_CASES_H
#define TESTS_ACCUMULATION_FUZZ_CASES_H

#include <cstdint>

#include "accumulation_test_support.h"

const double two_pi = 6.283185307179586;

// splitmix64: the same numbers on every machine and library.
struct random_source
{
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi)
    {
        return lo + (hi - lo) * double(next() >> 11) * 0x1p-53;
    }
    int below(int n) { return int(next() % uint64_t(n)); }
};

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
