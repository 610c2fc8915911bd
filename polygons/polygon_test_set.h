// The six polygon tests: each data set filled once under the even-odd rule
// and once under the non-zero rule, in opaque black, 201 runs each.
#ifndef POLYGONS_POLYGON_TEST_SET_H
#define POLYGONS_POLYGON_TEST_SET_H

#include "harness/benchmark_suite.h"
#include "harness/interfaces.h"

constexpr int32_t polygon_test_count = 6;
extern const char* const polygon_test_names[polygon_test_count];

// Vertex counts of the three data sets (the arrays carry no count).
constexpr int32_t polygon_1_vertex_count = 1317;
constexpr int32_t polygon_2_vertex_count = 15444;
constexpr int32_t polygon_3_vertex_count = 102138;

// Builds the six tests through builder (used only during the call), then a
// suite that owns them, their heap-copied names, and the filler arrays,
// with the animation and schedule parameters of the test set. The caller
// sets the suite's scale afterwards.
//
// Returns null when memory runs out. Ownership of fillers and filler_names
// (arrays and contents) passes to the suite when setup is called: if setup
// was reached, the failed suite has already released them; if the failure
// came earlier they are still the caller's. *fillers_taken (when not null)
// tells the caller which, so nothing leaks and nothing is freed twice.
benchmark_suite* build_polygon_suite(shape_builder& builder, filler** fillers,
                                     char** filler_names, int32_t filler_count,
                                     bool* fillers_taken = nullptr);

#endif
