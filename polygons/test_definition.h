// One test as the suite builder takes it: a name and the shapes drawn in
// order, each a polygon with its colour and fill rule. The built-in polygon
// tests are one source of definitions, drawings loaded from files another;
// build_test_suite (polygon_test_set.h) turns any list of them into tests.
//
// Ownership: everything is borrowed from whoever made the definition and
// must outlive the build only (the builder copies what it needs).
#ifndef POLYGONS_TEST_DEFINITION_H
#define POLYGONS_TEST_DEFINITION_H

#include <cstdint>

#include "harness/geometry.h"

struct test_definition
{
    const char* name;                // the suite keeps a heap copy
    const polygon_f* const* polygons; // shape_count entries, in drawing order
    const argb_color* colors;        // shape i's colour
    const fill_rule* rules;          // shape i's rule
    int32_t shape_count;
};

// rule_bit of every rule the test's shapes use: a filler that lacks one of
// them cannot draw the test.
uint32_t test_definition_rules(const test_definition& test);

#endif
