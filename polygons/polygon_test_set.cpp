/*
 * Turns a list of test definitions into a benchmark suite that owns its tests, names and fillers,
 * and supplies six built-in definitions over three polygons. The other builders end in the array
 * form of build_test_suite: the single-filler forms first wrap their filler and name in
 * one-element arrays, and the polygon forms pass the built-in list. Up to the call of setup this
 * code must release what it made; after it, the suite does. polygon_test_matrix steps the same
 * constants on its own, so it must change together with the suite's animation.
 */
#include "polygons/polygon_test_set.h"

#include <new>
#include <utility>

#include "harness/animation_matrix.h"
#include "harness/owned_names.h"
#include "harness/test_case.h"
#include "polygons/polygon_data.h"

const char* const polygon_test_names[polygon_test_count] = {
    "QT Polygon 1 e/o fill", "QT Polygon 1 n/z fill", "QT Polygon 2 e/o fill",
    "QT Polygon 2 n/z fill", "QT Polygon 3 e/o fill", "QT Polygon 3 n/z fill",
};

namespace {

const argb_color opaque_black = 0xff000000u;

// One record per data set, each one contour; the tests share them.
const point_f* const contour_1[1] = {polygon_1_points};
const point_f* const contour_2[1] = {polygon_2_points};
const point_f* const contour_3[1] = {polygon_3_points};
// Holds the count's address, not its value: the count is defined in another file, but its address
// is a constant here.
const polygon_f polygon_1 = {contour_1, &polygon_1_vertex_count, 1};
const polygon_f polygon_2 = {contour_2, &polygon_2_vertex_count, 1};
const polygon_f polygon_3 = {contour_3, &polygon_3_vertex_count, 1};
const polygon_f* const shapes_1[1] = {&polygon_1};
const polygon_f* const shapes_2[1] = {&polygon_2};
const polygon_f* const shapes_3[1] = {&polygon_3};
const argb_color black[1] = {opaque_black};
const fill_rule even_odd[1] = {rule_even_odd};
const fill_rule non_zero[1] = {rule_non_zero};

// Indexes 2k and 2k + 1 share one data set, even-odd first. polygon_test_rule reads its answer
// from this table, so the order here must match polygon_test_names.
const test_definition definitions[polygon_test_count] = {
    {polygon_test_names[0], shapes_1, black, even_odd, 1},
    {polygon_test_names[1], shapes_1, black, non_zero, 1},
    {polygon_test_names[2], shapes_2, black, even_odd, 1},
    {polygon_test_names[3], shapes_2, black, non_zero, 1},
    {polygon_test_names[4], shapes_3, black, even_odd, 1},
    {polygon_test_names[5], shapes_3, black, non_zero, 1},
};

// Releases what build_test_suite made before a suite took it over.
void release_unowned(test_case** tests, char** names, int32_t count)
{
    // tests or names may itself be null, hence the checks; a null entry is harmless to delete.
    // Every entry must have been set, though, because all count of them are deleted.
    for (int32_t i = 0; i < count; ++i) {
        if (tests) delete tests[i];
        if (names) delete[] names[i];
    }
    delete[] tests;
    delete[] names;
}

} // namespace

uint32_t test_definition_rules(const test_definition& test)
{
    uint32_t rules = 0;
    // One bit per rule value, so shapes sharing a rule set the same bit, and a test without shapes
    // gives 0.
    for (int32_t i = 0; i < test.shape_count; ++i) rules |= 1u << test.rules[i];
    return rules;
}

const test_definition* polygon_test_definitions()
{
    return definitions;
}

fill_rule polygon_test_rule(int32_t test)
{
    return test >= 0 && test < polygon_test_count ? definitions[test].rules[0]
                                                  : fill_rule(rule_even_odd);
}

benchmark_suite* build_test_suite(shape_builder& builder, const test_definition* list,
                                  int32_t test_count, owned_filler_array fillers,
                                  owned_name_array filler_names, int32_t filler_count)
{
    if (!fillers || !filler_names || !list || test_count < 1) return nullptr;

    test_case** tests = new (std::nothrow) test_case*[size_t(test_count)];
    if (!tests) return nullptr;

    // Every test is attempted even after one failed.
    bool complete = true;
    for (int32_t i = 0; i < test_count; ++i) {
        const test_definition& d = list[i];
        tests[i] = build_test_case(builder, d.polygons, d.colors, d.rules, d.shape_count);
        // Once false it stays false, yet the loop runs on, so every entry of tests is set, to a
        // test or null, before any release.
        complete = complete && tests[i];
    }

    char** names = nullptr;
    if (complete) {
        names = new (std::nothrow) char*[size_t(test_count)];
        if (names) {
            // The copying loop below stops at the first failure, while release_unowned deletes
            // every entry; without this pass it would delete uninitialized pointers.
            for (int32_t i = 0; i < test_count; ++i) names[i] = nullptr;
            for (int32_t i = 0; i < test_count && complete; ++i) {
                names[i] = copy_c_string(list[i].name);
                complete = complete && names[i];
            }
        } else {
            complete = false;
        }
    }

    benchmark_suite* suite = complete ? new (std::nothrow) benchmark_suite : nullptr;
    if (!suite) {
        release_unowned(tests, names, test_count);
        return nullptr;
    }

    // Both release() calls give up ownership before the result of setup is known. On failure,
    // deleting the suite is therefore the only cleanup; calling release_unowned as well would
    // delete the tests and names twice.
    if (!suite->setup(tests, names, test_count, fillers.release(), filler_names.release(),
                      filler_count)) {
        delete suite; // releases tests, names and the fillers it took
        return nullptr;
    }

    for (int32_t i = 0; i < test_count; ++i) suite->set_test_scale(i, polygon_test_scale);
    suite->pivot_x = polygon_test_pivot.x;
    suite->pivot_y = polygon_test_pivot.y;
    suite->drift_x = polygon_test_drift.x;
    suite->drift_y = polygon_test_drift.y;
    suite->iteration_limit = polygon_test_iteration_limit;
    suite->spin = polygon_test_spin;
    return suite;
}

benchmark_suite* build_polygon_suite(shape_builder& builder, owned_filler_array fillers,
                                     owned_name_array filler_names, int32_t filler_count)
{
    return build_test_suite(builder, definitions, polygon_test_count, std::move(fillers),
                            std::move(filler_names), filler_count);
}

benchmark_suite* build_test_suite(shape_builder& builder, const test_definition* list,
                                  int32_t test_count, std::unique_ptr<filler> one,
                                  const char* name)
{
    if (!one) return nullptr;
    owned_filler_array fillers = new_filler_array(1);
    owned_name_array names = new_name_array(1);
    if (!fillers || !names) return nullptr;
    // Released only once both arrays exist: on the return above, one still owns the filler, and
    // from here on the array does.
    fillers[0] = one.release();
    names[0] = copy_c_string(name);
    if (!names[0]) return nullptr;
    return build_test_suite(builder, list, test_count, std::move(fillers), std::move(names),
                            1);
}

benchmark_suite* build_polygon_suite(shape_builder& builder, std::unique_ptr<filler> one,
                                     const char* name)
{
    return build_test_suite(builder, definitions, polygon_test_count, std::move(one), name);
}

matrix_f polygon_test_matrix(int32_t run)
{
    point_f offset = benchmark_suite::start_offset;
    float angle = 0.0f;
    // Run 0 skips the loop and keeps the start offset and angle 0; run 2 has added 0.09 to x twice
    // and turned by about 0.002 radians.
    for (int32_t k = 0; k < run; ++k) {
        offset.x += polygon_test_drift.x;
        offset.y += polygon_test_drift.y;
        angle += polygon_test_spin;
    }
    return animation_matrix(polygon_test_pivot, offset, angle,
                            polygon_test_scale * polygon_suite_scale);
}
