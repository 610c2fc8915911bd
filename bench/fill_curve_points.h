// The geometry of the fill cost curves: polygon 3 resampled to other vertex
// counts with its shape kept, and the test's matrices scaled about a point.
//
// Units: image pixels, y down, as everywhere in the harness.
#ifndef BENCH_FILL_CURVE_POINTS_H
#define BENCH_FILL_CURVE_POINTS_H

#include <cstdint>
#include <vector>

#include "harness/geometry.h"

// Fewer vertices: ring[0], ring[k], ring[2k], ... (ceil(count / k) of them).
// The data sets' edges are a small fraction of a pixel long, so dropping
// vertices moves the outline by far less than a pixel while k stays small.
std::vector<point_f> every_kth_vertex(const point_f* ring, int32_t count, int32_t k);

// More vertices: every edge of the closed ring (the last vertex back to the
// first included) cut into parts equal pieces by parts - 1 points inserted
// evenly along it, computed in double: count * parts vertices that trace
// exactly the same outline.
std::vector<point_f> split_edges(const point_f* ring, int32_t count, int32_t parts);

// m followed by a scaling by factor about centre: what m draws, grown or
// shrunk towards centre.
matrix_f scaled_about(const matrix_f& m, point_f centre, float factor);

// Length of the closed ring's outline once mapped by m [pixels]; no clipping.
double outline_length(const std::vector<point_f>& ring, const matrix_f& m);

#endif
