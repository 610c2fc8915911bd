// One test: the shapes of a test in a filler's own form, replayed once per
// timed run.
//
// Built once by build_test_case before any timing, never changed afterwards.
// Owns its three arrays and every handle in them; in a finished test case no
// handle is null.
#ifndef HARNESS_TEST_CASE_H
#define HARNESS_TEST_CASE_H

#include "harness/interfaces.h"

struct test_case
{
    int32_t shape_count = 0;
    path_handle** paths = nullptr;   // shape i's path
    paint_handle** paints = nullptr; // shape i's paint
    fill_rule* rules = nullptr;      // shape i's fill rule

    test_case() = default;
    test_case(const test_case&) = delete;
    test_case& operator=(const test_case&) = delete;

    // Deletes each shape's path, then its paint (skipping nulls), in index
    // order, then the three arrays.
    ~test_case();

    // One timed run: fill every shape in index order with the same target and
    // matrix, then flush the target once. Allocates and checks nothing.
    void execute(filler& f, render_target& target, const matrix_f& matrix) const;
};

// Builds a test case of count shapes through builder: begin, then per shape
// create_path and create_paint (the paint is requested even when the path
// failed), then end. Returns a new test case owned by the caller, or null
// when memory runs out; on null, every handle made is deleted exactly once,
// no array is left behind and end is not called. The caller's arrays are
// copied, not kept.
test_case* build_test_case(shape_builder& builder, const polygon_f* const* polygons,
                           const argb_color* colors, const fill_rule* rules,
                           int32_t count);

#endif
