// Pairs of ring edges that cross inside both edges.
//
// Edge k runs from vertex k to vertex k + 1 (k < n - 1). Two edges cross
// when they meet in a single point that is an endpoint of neither: touching
// at a vertex, ending on the other edge and overlapping collinearly do not
// count. Zero-length edges never cross.
//
// The orientation tests are exact: float coordinates of magnitude 0.5 to
// 65536 (or zero) are integers once scaled by 2^24, and the products are
// formed in 128-bit integers. Rings with other coordinates fall back to
// long double, which can misjudge nearly collinear triples.
//
// A uniform grid of about one cell per edge keeps the search near linear;
// a pair is tested in the one cell at the low corner of the overlap of the
// two edges' cell ranges, so it is counted once.
#ifndef TOOLS_POLYGON_STATS_CROSSINGS_H
#define TOOLS_POLYGON_STATS_CROSSINGS_H

#include <cstdint>
#include <vector>

#include "harness/geometry.h"

struct crossing_counts
{
    int64_t pairs = 0;
    int64_t with_bridge = 0; // at least one edge of the pair is a bridge
    // Pairs whose edge indices lie at most 5 (1000) apart, counted around the
    // ring of n - 1 edges.
    int64_t within_5 = 0;
    int64_t within_1000 = 0;
};

// bridge holds one flag per edge (may be empty: no bridges).
crossing_counts count_crossings(const point_f* points, int32_t n,
                                const std::vector<uint8_t>& bridge);

#endif
