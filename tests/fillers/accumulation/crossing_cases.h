// Rings that make a pixel hold three or more windings, for the fuzz of the
// accumulation filler's exact crossings: stars {n/k} (k sharing a factor
// with n, so that the ring runs over itself, included), contours traced up
// to eight times over, spirals winding up to eight deep, slivers, sub-pixel
// rings, coordinates out to a million pixels, flat and upright edges on
// and between pixel lines, free-hand pen strokes drawn in tiny jittered
// steps that double back (some traced there and back along the same path),
// the accumulation fuzz's own cases, and contours chained through one
// vertex (each reached and left along the same long edge); each
// under a random matrix (the flat ones under matrices that keep them flat),
// in a small image of odd size. A seed gives the same case on every machine
// and library.
#ifndef TESTS_ACCUMULATION_CROSSING_CASES_H
#define TESTS_ACCUMULATION_CROSSING_CASES_H

#include <cstdint>

#include "fuzz_cases.h"

enum crossing_family
{
    family_star,
    family_traced,
    family_spiral,
    family_sliver,
    family_sub_pixel,
    family_far,
    family_flat, // edges along pixel lines and between them, overlapping
    family_jitter, // pen strokes of tiny, jittered, doubled-back steps
    family_fuzz, // make_fuzz_case's long edges, scribbles and stars
    family_chained, // contours chained through one vertex, out and back along long edges
    family_count
};

const char* family_name(int family);

// Case seed of family: seeds of one family differ.
fuzz_case make_crossing_case(int family, uint64_t seed);

#endif
