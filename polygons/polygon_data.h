// The three built-in polygon data sets: closed rings of sub-pixel vertices
// in image pixels (x right, y down), each tracing the outlines of free-hand
// pen strokes chained through the ring's first vertex. Vertex counts are
// constants of the test set, not of the data: 1317, 15444 and 102138.
#ifndef POLYGONS_POLYGON_DATA_H
#define POLYGONS_POLYGON_DATA_H

#include "harness/geometry.h"

extern const point_f polygon_1_points[];
extern const point_f polygon_2_points[];
extern const point_f polygon_3_points[];

#endif
