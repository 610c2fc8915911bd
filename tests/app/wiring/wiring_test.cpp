#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "alloc_fault.h"
#include "app/benchmark_step.h"
#include "app/benchmark_wiring.h"
#include "fillers/agg/agg_filler.h"
#include "fillers/agg/agg_path.h"
#include "fillers/agg/agg_shape_builder.h"
#include "fillers/agg/solid_paint.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

const int width = benchmark_image_width, height = benchmark_image_height;

// A 640 x 480 BGRA image in plain memory.
struct image
{
    std::vector<unsigned char> pixels = std::vector<unsigned char>(width * height * 4);
    agg::rendering_buffer rbuf{pixels.data(), width, height, width * 4};
    void clear_white() { std::memset(pixels.data(), 255, pixels.size()); }
};

// Draws test t's polygon with matrix m through a filler of its own.
std::vector<unsigned char> reference(int t, const matrix_f& m)
{
    image img;
    img.clear_white();
    agg_render_target target(&img.rbuf);
    agg_filler f(target);
    agg_shape_builder builder(&f.store());
    const point_f* data[] = {polygon_1_points, polygon_2_points, polygon_3_points};
    const int32_t counts[] = {polygon_1_vertex_count, polygon_2_vertex_count,
                              polygon_3_vertex_count};
    const point_f* contour = data[t / 2];
    const polygon_f poly = {&contour, &counts[t / 2], 1};
    path_handle* path = builder.create_path(poly);
    paint_handle* paint = builder.create_paint(0xff000000u);
    f.fill(target, *path, *paint, fill_rule(t % 2), m);
    delete path;
    delete paint;
    return img.pixels;
}

TEST(wiring, builds_six_tests_for_one_agg_filler_at_scale_one)
{
    image img;
    filler_kit* kit = nullptr;
    benchmark_suite* suite = nullptr;
    wire_benchmark(img.rbuf, kit, suite);
    ASSERT_TRUE(kit);
    ASSERT_TRUE(suite);
    const agg::rendering_buffer& drawn =
        *static_cast<agg_render_target&>(kit->target()).rbuf;
    EXPECT_EQ(drawn.buf(), img.rbuf.buf());
    EXPECT_EQ(drawn.width(), img.rbuf.width());
    EXPECT_EQ(drawn.height(), img.rbuf.height());
    EXPECT_EQ(drawn.stride(), img.rbuf.stride());
    EXPECT_EQ(suite->test_count, 6);
    EXPECT_EQ(suite->filler_count, 1);
    EXPECT_EQ(suite->slot_count(), 6);
    EXPECT_STREQ(suite->filler_names[0], "AGG filler");
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(suite->test_scales[t] * suite->scale, 1.0f) << t;

    // All six polygons sit in the filler's store before the first run:
    // n + 1 commands each, and a stop between neighbours.
    auto* agg = static_cast<agg_filler*>(suite->fillers[0]);
    EXPECT_EQ(agg->store().total_vertices(), 2u * (1318 + 15445 + 102139) + 5);

    // The first run of every slot draws its polygon moved by (5, 5) and
    // otherwise unchanged: the same pixels as a fill of its own with the
    // matrix (1, 0, 0, 1, 5, 5).
    matrix_f shift;
    shift.tx = 5;
    shift.ty = 5;
    int steps = 0;
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        do {
            img.clear_white();
            suite->run_step(kit->target());
            ++steps;
        } while (suite->run_counts[suite->current] != 1);
        ASSERT_EQ(suite->current, slot);
        EXPECT_TRUE(img.pixels == reference(slot, shift));
    }
    EXPECT_EQ(steps, 1 + 5 * 201);
    release_benchmark(kit, suite);
    EXPECT_EQ(kit, nullptr);
    EXPECT_EQ(suite, nullptr);
}

bool all_white(const image& img)
{
    return std::all_of(img.pixels.begin(), img.pixels.end(),
                       [](unsigned char c) { return c == 255; });
}

// Fail each allocation of the start-up in turn, from the first until a
// start-up goes through: no crash, the suite complete or null, and the
// frames that follow still run (without a suite they only clear). The
// sanitizer build proves that nothing leaks and nothing is freed twice.
TEST(wiring, every_allocation_failure_leaves_a_runnable_state)
{
    const int frames = 3;
    image img;
    filler_kit* kit = nullptr;
    benchmark_suite* suite = nullptr;
    int64_t k = 1;
    for (;; ++k) {
        SCOPED_TRACE("failing allocation " + std::to_string(k));
        alloc_fault_arm(k);
        wire_benchmark(img.rbuf, kit, suite);
        const bool failed = alloc_fault_fired();
        alloc_fault_disarm();
        if (failed) {
            EXPECT_EQ(suite, nullptr);
            EXPECT_EQ(kit, nullptr);
        }
        for (int frame = 0; frame < frames; ++frame) {
            std::memset(img.pixels.data(), 0, img.pixels.size());
            run_benchmark_step(img.rbuf, suite, benchmark_target(kit));
            EXPECT_EQ(all_white(img), suite == nullptr) << "frame " << frame;
        }
        EXPECT_EQ(alloc_fault_count(), 0) << "a frame allocated";
        if (!failed) break;
        release_benchmark(kit, suite);
        ASSERT_LT(k, 1000) << "the start-up never goes through";
    }
    // Kit, target, filler, builder, filler array, name array, name; the test
    // set's 36 arrays and records; the twelve path and paint handles.
    EXPECT_EQ(k - 1, 7 + 36 + 12) << "allocation points";
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->slot_count(), 6);
    EXPECT_EQ(suite->started_count(), 1);
    EXPECT_EQ(suite->run_counts[0], frames);
    release_benchmark(kit, suite);
}

} // namespace
