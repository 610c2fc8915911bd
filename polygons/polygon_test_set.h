// The six polygon tests: each data set filled once under the even-odd rule
// and once under the non-zero rule, in opaque black, 201 runs each.
#ifndef POLYGONS_POLYGON_TEST_SET_H
#define POLYGONS_POLYGON_TEST_SET_H

#include <memory>

#include "harness/benchmark_suite.h"
#include "harness/interfaces.h"
#include "harness/owned_names.h"
#include "polygons/test_definition.h"

constexpr int32_t polygon_test_count = 6;
extern const char* const polygon_test_names[polygon_test_count];

// The test set's animation, the same for every test: each run turns the
// polygon polygon_test_spin [radians] further about polygon_test_pivot and
// shifts it polygon_test_drift [pixels] further, starting every slot at the
// suite's start_offset. Drawn at polygon_test_scale times the suite's scale,
// which the caller sets to polygon_suite_scale: at their product of 1 the
// data sets appear at their stored size.
constexpr point_f polygon_test_pivot = {110.0f, 110.0f};
constexpr point_f polygon_test_drift = {0.09f, 0.0f};
constexpr float polygon_test_spin = 0.001f;
constexpr float polygon_test_scale = 0.5f;
constexpr float polygon_suite_scale = 2.0f;
// Runs per slot: polygon_test_iteration_limit + 1.
constexpr int32_t polygon_test_iteration_limit = 200;

// The fill rule of test index test (0 to polygon_test_count - 1): even-odd
// for even indexes, non-zero for odd ones; even-odd for any other index.
fill_rule polygon_test_rule(int32_t test);

// The six tests as definitions (static storage), in polygon_test_names'
// order: each one opaque black polygon.
const test_definition* polygon_test_definitions();

// Builds the test_count tests of list through builder (used only during the
// call), then a suite that owns them, their heap-copied names, and the
// filler_count fillers and names, with the animation and schedule
// parameters of the test set: every test at polygon_test_scale. The caller
// sets the suite's scale afterwards (to polygon_suite_scale). Every test is
// attempted even after one failed.
//
// Returns null when memory runs out (or either list is null, or test_count
// is below 1). The lists are this call's: the suite's once built, released
// exactly once on every path that returns null.
benchmark_suite* build_test_suite(shape_builder& builder, const test_definition* list,
                                  int32_t test_count, owned_filler_array fillers,
                                  owned_name_array filler_names, int32_t filler_count);

// The same for one filler, shown under a heap copy of name; the filler is
// this call's as the lists are (and null returns null).
benchmark_suite* build_test_suite(shape_builder& builder, const test_definition* list,
                                  int32_t test_count, std::unique_ptr<filler> one,
                                  const char* name);

// build_test_suite of the six polygon tests.
benchmark_suite* build_polygon_suite(shape_builder& builder, owned_filler_array fillers,
                                     owned_name_array filler_names, int32_t filler_count);

// The same for one filler, shown under a heap copy of name; the filler is
// this call's as the lists are (and null returns null).
benchmark_suite* build_polygon_suite(shape_builder& builder, std::unique_ptr<filler> one,
                                     const char* name);

// The matrix every test of the set is drawn with at run `run` of its slot
// (from 0), the suite's scale being polygon_suite_scale: the offset and the
// angle stepped as the same float sums the suite keeps (k * drift would
// round differently), then the suite's animation_matrix.
matrix_f polygon_test_matrix(int32_t run);

#endif
