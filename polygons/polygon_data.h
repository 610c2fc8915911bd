// The three built-in polygon data sets: closed rings of sub-pixel vertices
// in image pixels (x right, y down), each tracing the outlines of free-hand
// pen strokes chained through the ring's first vertex. Each is defined,
// with its size in vertices, in a file that tools/gen_polygons.py writes.
#ifndef POLYGONS_POLYGON_DATA_H
#define POLYGONS_POLYGON_DATA_H

#include <cstdint>

#include "harness/geometry.h"

extern const point_f polygon_1_points[];
extern const point_f polygon_2_points[];
extern const point_f polygon_3_points[];

// Sizes of the arrays above [vertices]. Defined beside the data, so not
// compile-time constants elsewhere; initialized statically, so other files'
// static initializers may read them.
extern const int32_t polygon_1_vertex_count;
extern const int32_t polygon_2_vertex_count;
extern const int32_t polygon_3_vertex_count;

#endif
