#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <utility>

#include "alloc_fault.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "recording_fakes.h"

namespace {

// Remembers what each create_path saw, beyond what fake_builder logs.
struct inspecting_builder : fake_builder
{
    struct seen
    {
        const point_f* first;
        int32_t count;
        int32_t contours;
    };
    std::vector<seen> paths;
    std::vector<argb_color> colors;
    using fake_builder::fake_builder;
    path_handle* create_path(const polygon_f& p) override
    {
        paths.push_back({p.contours[0], p.vertex_counts[0], p.contour_count});
        return fake_builder::create_path(p);
    }
    paint_handle* create_paint(argb_color c) override
    {
        colors.push_back(c);
        return fake_builder::create_paint(c);
    }
};

// The filler list as the application hands it over: one filler, one name.
struct filler_list
{
    owned_filler_array fillers = new_filler_array(1);
    owned_name_array names = new_name_array(1);
    explicit filler_list(event_log& log)
    {
        fillers[0] = new fake_filler(log, 0);
        names[0] = new char[11];
        std::memcpy(names[0], "AGG filler", 11);
    }
    // Hands the list over to build_polygon_suite.
    benchmark_suite* build(shape_builder& builder)
    {
        return build_polygon_suite(builder, std::move(fillers), std::move(names), 1);
    }
};

TEST(build_polygon_suite, six_tests_in_order_with_the_suite_parameters)
{
    event_log log;
    inspecting_builder builder(log);
    filler_list list(log);
    std::unique_ptr<benchmark_suite> suite(list.build(builder));
    ASSERT_TRUE(suite);

    EXPECT_EQ(log.count("begin"), 6);
    EXPECT_EQ(log.count("end"), 6);
    ASSERT_EQ(builder.paths.size(), 6u);
    ASSERT_EQ(builder.colors.size(), 6u);
    const point_f* data[] = {polygon_1_points, polygon_2_points, polygon_3_points};
    const int32_t counts[] = {polygon_1_vertex_count, polygon_2_vertex_count,
                              polygon_3_vertex_count};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(builder.paths[i].first, data[i / 2]);
        EXPECT_EQ(builder.paths[i].count, counts[i / 2]);
        EXPECT_EQ(builder.paths[i].contours, 1);
        EXPECT_EQ(builder.colors[i], 0xff000000u);
        ASSERT_TRUE(suite->tests[i]);
        EXPECT_EQ(suite->tests[i]->shape_count, 1);
        EXPECT_EQ(suite->tests[i]->rules[0], fill_rule(i % 2));
        EXPECT_STREQ(suite->test_names[i], polygon_test_names[i]);
        EXPECT_NE(suite->test_names[i], polygon_test_names[i]); // a heap copy
        EXPECT_EQ(std::strlen(suite->test_names[i]), 21u);
        EXPECT_EQ(suite->test_scales[i], polygon_test_scale);
    }
    EXPECT_STREQ(polygon_test_names[0], "QT Polygon 1 e/o fill");
    EXPECT_STREQ(polygon_test_names[5], "QT Polygon 3 n/z fill");
    EXPECT_EQ(suite->test_count, 6);
    EXPECT_EQ(suite->filler_count, 1);
    EXPECT_EQ(suite->slot_count(), 6);
    EXPECT_EQ(suite->pivot_x, polygon_test_pivot.x);
    EXPECT_EQ(suite->pivot_y, polygon_test_pivot.y);
    EXPECT_EQ(suite->drift_x, polygon_test_drift.x);
    EXPECT_EQ(suite->drift_y, polygon_test_drift.y);
    EXPECT_EQ(suite->spin, polygon_test_spin);
    EXPECT_EQ(suite->iteration_limit, polygon_test_iteration_limit);
    EXPECT_EQ(suite->scale, 1.0f);
    EXPECT_EQ(suite->current, -1);

    // The names released with the suite leave the constant table intact.
    suite.reset();
    EXPECT_STREQ(polygon_test_names[2], "QT Polygon 2 e/o fill");
    EXPECT_EQ(log.deletions["filler 0"], 1);
}

TEST(build_polygon_suite, a_failing_first_test_still_builds_the_rest_then_releases_them)
{
    event_log log;
    inspecting_builder builder(log);
    builder.fail_path_at = 0;
    filler_list list(log);
    EXPECT_EQ(list.build(builder), nullptr);
    EXPECT_EQ(builder.paths.size(), 6u); // tests 1 to 5 were still built
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            EXPECT_EQ(log.deletions["path " + std::to_string(i)], 1) << i;
        }
        EXPECT_EQ(log.deletions["paint " + std::to_string(i)], 1) << i;
    }
    EXPECT_EQ(log.deletions["filler 0"], 1); // the call's, released once
}

// Every allocation the test set and the suite make, failed one at a time:
// the result is null, each handle is deleted exactly once, and the fillers
// handed over are released exactly once.
TEST(build_polygon_suite, every_allocation_failure_releases_everything_once)
{
    int64_t allocations = 0;
    {
        event_log log;
        inspecting_builder builder(log);
        filler_list list(log);
        alloc_fault_disarm();
        std::unique_ptr<benchmark_suite> suite(list.build(builder));
        allocations = alloc_fault_count();
        ASSERT_TRUE(suite);
    }
    // The test array, six test cases of four arrays each, the name array,
    // six names, the suite and its three result arrays.
    EXPECT_EQ(allocations, 1 + 6 * 4 + 1 + 6 + 1 + 3);

    for (int64_t k = 1; k <= allocations; ++k) {
        SCOPED_TRACE("failing allocation " + std::to_string(k));
        event_log log;
        inspecting_builder builder(log);
        filler_list list(log);
        alloc_fault_arm(k);
        benchmark_suite* suite = list.build(builder);
        const bool fired = alloc_fault_fired();
        alloc_fault_disarm();
        EXPECT_TRUE(fired);
        EXPECT_EQ(suite, nullptr);
        delete suite;
        for (const auto& d : log.deletions) EXPECT_EQ(d.second, 1) << d.first;
        EXPECT_EQ(log.deletions["filler 0"], 1);
        EXPECT_EQ(int(log.deletions.size()) - 1, builder.next_path + builder.next_paint);
    }
}

std::string matrix_code(const matrix_f& m)
{
    std::ostringstream out;
    out << std::hexfloat << "{" << m.sx << ", " << m.shy << ", " << m.shx << ", " << m.sy
        << ", " << m.tx << ", " << m.ty << "}";
    return out.str();
}

// The statistics tool and the benches take the test set's matrices from
// polygon_test_matrix: every run of every slot of the suite the test set
// builds must hand the filler exactly those floats.
TEST(polygon_test_matrix, is_bit_for_bit_what_the_suite_draws_each_run_with)
{
    event_log log;
    inspecting_builder builder(log);
    filler_list list(log);
    std::unique_ptr<benchmark_suite> suite(list.build(builder));
    ASSERT_TRUE(suite);
    suite->scale = polygon_suite_scale;
    fake_target target;
    while (!suite->finished()) suite->run_step(target);

    const std::vector<matrix_f>& seen =
        static_cast<fake_filler*>(suite->fillers[0])->matrices;
    const int32_t runs = polygon_test_iteration_limit + 1;
    ASSERT_EQ(seen.size(), size_t(polygon_test_count * runs));
    for (int32_t slot = 0; slot < polygon_test_count; ++slot) {
        for (int32_t k = 0; k < runs; ++k) {
            const matrix_f want = polygon_test_matrix(k);
            const matrix_f& got = seen[size_t(slot * runs + k)];
            ASSERT_EQ(std::memcmp(&got, &want, sizeof want), 0)
                << "slot " << slot << " run " << k << ": suite " << matrix_code(got)
                << ", polygon_test_matrix " << matrix_code(want);
        }
    }
}

} // namespace
