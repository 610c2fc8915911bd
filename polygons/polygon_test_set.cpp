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

struct test_definition
{
    const point_f* points;
    int32_t vertex_count;
    fill_rule rule;
};

const test_definition definitions[polygon_test_count] = {
    {polygon_1_points, polygon_1_vertex_count, rule_even_odd},
    {polygon_1_points, polygon_1_vertex_count, rule_non_zero},
    {polygon_2_points, polygon_2_vertex_count, rule_even_odd},
    {polygon_2_points, polygon_2_vertex_count, rule_non_zero},
    {polygon_3_points, polygon_3_vertex_count, rule_even_odd},
    {polygon_3_points, polygon_3_vertex_count, rule_non_zero},
};

const argb_color opaque_black = 0xff000000u;

// Releases what the test set made before a suite took it over.
void release_unowned(test_case** tests, char** names)
{
    for (int32_t i = 0; i < polygon_test_count; ++i) {
        if (tests) delete tests[i];
        if (names) delete[] names[i];
    }
    delete[] tests;
    delete[] names;
}

} // namespace

fill_rule polygon_test_rule(int32_t test)
{
    return test >= 0 && test < polygon_test_count ? definitions[test].rule
                                                  : fill_rule(rule_even_odd);
}

benchmark_suite* build_polygon_suite(shape_builder& builder, owned_filler_array fillers,
                                     owned_name_array filler_names, int32_t filler_count)
{
    if (!fillers || !filler_names) return nullptr;

    test_case** tests = new (std::nothrow) test_case*[polygon_test_count];
    if (!tests) return nullptr;

    // One polygon record, refilled for every test: the builder copies what
    // it needs, so nothing here outlives the call.
    const point_f* contour = nullptr;
    int32_t vertex_count = 0;
    const polygon_f polygon = {&contour, &vertex_count, 1};
    const polygon_f* polygons[1] = {&polygon};
    const argb_color colors[1] = {opaque_black};
    fill_rule rules[1];

    // Every test is attempted even after one failed.
    bool complete = true;
    for (int32_t i = 0; i < polygon_test_count; ++i) {
        contour = definitions[i].points;
        vertex_count = definitions[i].vertex_count;
        rules[0] = definitions[i].rule;
        tests[i] = build_test_case(builder, polygons, colors, rules, 1);
        complete = complete && tests[i];
    }

    char** names = nullptr;
    if (complete) {
        names = new (std::nothrow) char*[polygon_test_count];
        if (names) {
            for (int32_t i = 0; i < polygon_test_count; ++i) {
                names[i] = copy_c_string(polygon_test_names[i]);
                complete = complete && names[i];
            }
        } else {
            complete = false;
        }
    }

    benchmark_suite* suite = complete ? new (std::nothrow) benchmark_suite : nullptr;
    if (!suite) {
        release_unowned(tests, names);
        return nullptr;
    }

    if (!suite->setup(tests, names, polygon_test_count, fillers.release(),
                      filler_names.release(), filler_count)) {
        delete suite; // releases tests, names and the fillers it took
        return nullptr;
    }

    for (int32_t i = 0; i < polygon_test_count; ++i)
        suite->set_test_scale(i, polygon_test_scale);
    suite->pivot_x = polygon_test_pivot.x;
    suite->pivot_y = polygon_test_pivot.y;
    suite->drift_x = polygon_test_drift.x;
    suite->drift_y = polygon_test_drift.y;
    suite->iteration_limit = polygon_test_iteration_limit;
    suite->spin = polygon_test_spin;
    return suite;
}

benchmark_suite* build_polygon_suite(shape_builder& builder, std::unique_ptr<filler> one,
                                     const char* name)
{
    if (!one) return nullptr;
    owned_filler_array fillers = new_filler_array(1);
    owned_name_array names = new_name_array(1);
    if (!fillers || !names) return nullptr;
    fillers[0] = one.release();
    names[0] = copy_c_string(name);
    if (!names[0]) return nullptr;
    return build_polygon_suite(builder, std::move(fillers), std::move(names), 1);
}

matrix_f polygon_test_matrix(int32_t run)
{
    point_f offset = benchmark_suite::start_offset;
    float angle = 0.0f;
    for (int32_t k = 0; k < run; ++k) {
        offset.x += polygon_test_drift.x;
        offset.y += polygon_test_drift.y;
        angle += polygon_test_spin;
    }
    return animation_matrix(polygon_test_pivot, offset, angle,
                            polygon_test_scale * polygon_suite_scale);
}
