/*
 * Checks how build_test_case turns arrays of polygons, colours and rules into a test_case, and how
 * execute draws it. The shapes struct supplies the input, and fake_builder logs each request and
 * can be told to fail at a chosen shape. The tests then compare the event order and the number of
 * deletions per handle, which covers ownership after success as well as after a failure halfway.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "recording_fakes.h"

namespace {

// Inputs for a test of n shapes: distinct colours and alternating rules.
struct shapes
{
    std::vector<polygon_f> polygons;
    // Points into polygons, which therefore must not grow after construction; a copy of this
    // struct would still point into the original.
    std::vector<const polygon_f*> addresses;
    std::vector<argb_color> colors;
    std::vector<fill_rule> rules;

    explicit shapes(int n) : polygons(n, polygon_f{nullptr, nullptr, 0})
    {
        for (int i = 0; i < n; ++i) {
            addresses.push_back(&polygons[i]);
            // Opaque black plus the index in the lowest bits: shape 2 gets 0xff000002, logged as
            // 4278190082.
            colors.push_back(0xff000000u + argb_color(i));
            rules.push_back(fill_rule(i % 2));
        }
    }
    // The caller owns the result, or gets null on failure. With no shapes data() may be null, so
    // the arrays must not be read then.
    test_case* build(shape_builder& b)
    {
        return build_test_case(b, addresses.data(), colors.data(), rules.data(),
                               int32_t(polygons.size()));
    }
};

TEST(build_test_case, builds_every_shape_between_begin_and_end)
{
    event_log log;
    fake_builder builder(log);
    shapes in(3);
    std::unique_ptr<test_case> tc(in.build(builder));
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->shape_count, 3);
    const std::vector<std::string> want = {"begin",
                                           "create_path 0",
                                           "create_paint 0 4278190080",
                                           "create_path 1",
                                           "create_paint 1 4278190081",
                                           "create_path 2",
                                           "create_paint 2 4278190082",
                                           "end"};
    EXPECT_EQ(log.events, want);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<fake_path*>(tc->paths[i])->id, i);
        EXPECT_EQ(static_cast<fake_paint*>(tc->paints[i])->id, i);
        EXPECT_EQ(tc->rules[i], fill_rule(i % 2));
    }
    // The caller's rule array is copied, not kept.
    in.rules.assign(3, 7);
    EXPECT_EQ(tc->rules[1], 1);

    // The test case owns its handles: deleting it must delete every path and paint, while the log
    // is still there to count them.
    tc.reset();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.deletions["path " + std::to_string(i)], 1);
        EXPECT_EQ(log.deletions["paint " + std::to_string(i)], 1);
    }
}

TEST(build_test_case, zero_shapes_still_calls_begin_and_end)
{
    event_log log;
    fake_builder builder(log);
    shapes in(0);
    std::unique_ptr<test_case> tc(in.build(builder));
    // An empty test is a valid object, unlike a failed build, which returns null.
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->shape_count, 0);
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin", "end"}));

    // Executing it only flushes.
    fake_filler f(log, 0);
    fake_target target;
    tc->execute(f, target, matrix_f());
    EXPECT_EQ(target.flushes, 1);
    EXPECT_TRUE(f.matrices.empty());
}

TEST(build_test_case, a_failing_handle_releases_everything_once)
{
    struct row
    {
        const char* name;
        // The index of the shape whose handle fails; -1 lets all of them succeed.
        int count, fail_path_at, fail_paint_at;
        int paints_requested;        // create_paint calls expected
        int paths_made, paints_made; // handles that must be deleted once
    };
    // In the first row shapes 0 and 1 succeed and shape 2 gets a paint but no path: 2 paths and 3
    // paints to delete. Shape 3 is never requested.
    const row rows[] = {
        // Path of shape 2 fails: its paint is still requested and deleted.
        {"path fails at shape 2 of 4", 4, 2, -1, 3, 2, 3},
        {"paint fails at shape 0", 4, -1, 0, 1, 1, 0},
        {"both fail at last shape", 3, 2, 2, 3, 2, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        event_log log;
        fake_builder builder(log);
        builder.fail_path_at = r.fail_path_at;
        builder.fail_paint_at = r.fail_paint_at;
        shapes in(r.count);
        EXPECT_EQ(in.build(builder), nullptr);
        EXPECT_EQ(log.count("end"), 0);
        // next_paint also counts the failed request: in the second row it is 1 although no paint
        // was made.
        EXPECT_EQ(builder.next_paint, r.paints_requested);
        // Runs over all the shapes, so handles that were never made are checked for 0 deletions
        // too.
        for (int i = 0; i < r.count; ++i) {
            const int path_deleted = log.deletions["path " + std::to_string(i)];
            const int paint_deleted = log.deletions["paint " + std::to_string(i)];
            EXPECT_EQ(path_deleted, i < r.paths_made ? 1 : 0) << "path " << i;
            EXPECT_EQ(paint_deleted, i < r.paints_made ? 1 : 0) << "paint " << i;
        }
    }
}

TEST(test_case, execute_fills_every_shape_in_order_then_flushes_once)
{
    event_log log;
    fake_builder builder(log);
    shapes in(3);
    std::unique_ptr<test_case> tc(in.build(builder));
    ASSERT_TRUE(tc);
    // Drops the events of the build, leaving only those of execute.
    log.events.clear();

    fake_filler f(log, 9);
    fake_target target;
    // Shares the filler's log, so the flush can be seen to come after the last fill.
    target.log = &log;
    matrix_f m;
    // A value other than the default shows that the caller's matrix reaches each fill unchanged.
    m.tx = 4;
    tc->execute(f, target, m);
    const std::vector<std::string> want = {"fill f9 p0 c0 r0", "fill f9 p1 c1 r1",
                                           "fill f9 p2 c2 r0", "flush"};
    EXPECT_EQ(log.events, want);
    for (const matrix_f& seen : f.matrices) EXPECT_EQ(seen.tx, 4.0f);
}

} // namespace
