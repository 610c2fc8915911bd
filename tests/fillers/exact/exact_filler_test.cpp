// The exact filler around exact_coverage: the builder's copy, the matrix,
// blending, buffers reused across fills and targets, and running out of
// memory in the builder and in fill.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_fault.h"
#include "fillers/exact/exact_filler.h"
#include "fillers/exact/exact_polygon_path.h"
#include "fillers/exact/exact_render_target.h"
#include "fillers/exact/exact_shape_builder.h"
#include "fillers/exact/exact_solid_paint.h"

namespace {

typedef std::vector<point_f> ring_f;

// Owns the arrays a polygon_f points at.
struct test_polygon
{
    // The parameter hides the member of the same name, so the loop goes through this->rings: the
    // pointers must refer to the member's own copy, not to the caller's argument, which may be a
    // temporary. A copied test_polygon would still point into the rings of the object it was
    // copied from, so build one where it is used.
    explicit test_polygon(const std::vector<ring_f>& rings) : rings(rings)
    {
        for (const ring_f& r : this->rings) {
            counts.push_back(int32_t(r.size()));
            // An empty ring still gets an entry, a null pointer beside a count of 0, which keeps
            // the two arrays in step.
            pointers.push_back(r.empty() ? nullptr : r.data());
        }
    }
    // The record borrows this object's arrays, so it is good only while the object lives and its
    // vectors stay unchanged.
    polygon_f record() const
    {
        return {pointers.data(), counts.data(), int32_t(counts.size())};
    }
    std::vector<ring_f> rings;
    std::vector<int32_t> counts;
    std::vector<const point_f*> pointers;
};

// A BGRA image with every pixel set to one value, and its target.
struct image
{
    // The target starts with null pixels and gets its address in the body, once the bytes exist.
    // Rows are w * 4 bytes with no padding. In a copy, target.pixels would still refer to the
    // source's bytes.
    image(int w, int h, const uint8_t bgra[4])
        : bytes(size_t(w) * h * 4), target(nullptr, w, h, w * 4)
    {
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = bgra[i % 4];
        target.pixels = bytes.data();
    }
    // First byte (blue) of pixel (x, y). In an image 3 wide, pixel (1, 1) starts at byte (1 * 3 +
    // 1) * 4 = 16.
    const uint8_t* pixel(int x, int y) const
    {
        return &bytes[(size_t(y) * target.width + x) * 4];
    }
    std::vector<uint8_t> bytes;
    exact_render_target target;
};

// Four corners without repeating the first; the closing edge from the last point back to the first
// is implied.
ring_f rectangle_f(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Takes x to k * x + tx and y to k * y + ty; any other member keeps the value matrix_f starts
// with.
matrix_f scale_and_shift(float k, float tx, float ty)
{
    matrix_f m;
    m.sx = k;
    m.sy = k;
    m.tx = tx;
    m.ty = ty;
    return m;
}

const uint8_t grey_half_alpha[4] = {200, 100, 50, 128}; // B, G, R, A

TEST(exact_filler, blends_the_opaque_paint_by_coverage)
{
    // Scaled by 0.5 and shifted by (1, 0): the first ring becomes
    // [1, 1.7] x [0, 0.5] (0.7f, so coverage 0.35 within 1e-7) and the second
    // fills pixel (2, 0).
    const test_polygon polygon({rectangle_f(0, 0, 1.4f, 1), rectangle_f(2, 0, 4, 2)});
    exact_shape_builder builder;
    std::unique_ptr<path_handle> path(builder.create_path(polygon.record()));
    // The colour reads as A, R, G, B from the top byte. Its alpha of 0x40 must have no effect: the
    // expected values below treat the paint as opaque, so a fully covered pixel ends with alpha
    // 255.
    std::unique_ptr<paint_handle> paint(builder.create_paint(0x40102030u));
    ASSERT_TRUE(path && paint);

    image im(3, 2, grey_half_alpha);
    exact_filler filler;
    filler.fill(im.target, *path, *paint, rule_non_zero, scale_and_shift(0.5f, 1, 0));
    ASSERT_FALSE(filler.fill_failed());
    ASSERT_EQ(filler.coverage_width(), 3);
    ASSERT_EQ(filler.coverage_height(), 2);
    // Coverage is stored row by row, so index 1 is pixel (1, 0).
    EXPECT_NEAR(filler.coverage()[1], 0.35, 1e-7);

    // Blue 200 + (48 - 200) * 0.35 = 146.8, green 100 + (32 - 100) * 0.35 =
    // 76.2, red 50 + (16 - 50) * 0.35 = 38.1, alpha 128 + 127 * 0.35 = 172.45.
    const uint8_t partial[4] = {147, 76, 38, 172};
    const uint8_t full[4] = {0x30, 0x20, 0x10, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t* want = y == 0 && x == 1   ? partial
                                  : y == 0 && x == 2 ? full
                                                     : grey_half_alpha;
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(int(im.pixel(x, y)[k]), int(want[k]))
                    << "pixel (" << x << ", " << y << ") byte " << k;
        }
}

TEST(exact_filler, builder_copies_points_exactly_and_skips_empty_contours)
{
    const test_polygon polygon(
        {{{0.1f, 0.2f}, {3.3f, 0.7f}, {1.9f, 2.6f}}, {}, {{5, 5}}});
    exact_shape_builder builder;
    std::unique_ptr<path_handle> path(builder.create_path(polygon.record()));
    ASSERT_TRUE(path);
    // The cast relies on create_path returning an exact_polygon_path, whose arrays are then read
    // directly.
    const exact_polygon_path& p = static_cast<exact_polygon_path&>(*path);
    // The empty middle ring is dropped, while the ring of a single point is kept.
    ASSERT_EQ(p.ring_count, 2);
    ASSERT_EQ(p.point_count, 4);
    EXPECT_EQ(p.ring_sizes[0], 3);
    EXPECT_EQ(p.ring_sizes[1], 1);
    // Points of all rings lie end to end, so the single point of the last ring lands at index 3,
    // right after the triangle.
    const point_f all[4] = {{0.1f, 0.2f}, {3.3f, 0.7f}, {1.9f, 2.6f}, {5, 5}};
    for (int i = 0; i < 4; ++i) {
        // Equality without a tolerance is right here, because every float converts to double
        // without loss.
        EXPECT_EQ(p.points[i].x, double(all[i].x)) << "point " << i;
        EXPECT_EQ(p.points[i].y, double(all[i].y)) << "point " << i;
    }
}

TEST(exact_filler, rule_one_is_non_zero_and_others_even_odd)
{
    // This square covers pixel (1, 1) wholly, so that pixel comes out either fully painted or
    // untouched.
    ring_f twice = rectangle_f(0.5f, 0.5f, 2.5f, 2.5f);
    twice.insert(twice.end(), twice.begin(), twice.end());
    const test_polygon polygon({twice});
    exact_shape_builder builder;
    std::unique_ptr<path_handle> path(builder.create_path(polygon.record()));
    std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
    ASSERT_TRUE(path && paint);
    const uint8_t white[4] = {255, 255, 255, 255};
    exact_filler filler;
    // Each rule gets a new white image, so paint from an earlier rule cannot show. Winding number
    // 2 is non-zero but even, which is what separates the rules.
    for (fill_rule rule : {fill_rule(0), fill_rule(1), fill_rule(2)}) {
        image im(3, 3, white);
        filler.fill(im.target, *path, *paint, rule, matrix_f());
        // Wound twice: filled only under non-zero; centre pixel black then.
        EXPECT_EQ(int(im.pixel(1, 1)[0]), rule == 1 ? 0 : 255) << "rule " << int(rule);
    }
}

TEST(exact_filler, second_fill_reuses_buffers_correctly)
{
    // A large polygon into a large target, then a small one into a small
    // target, then the small one into the large target: each time the
    // coverage and image equal what a fresh filler makes.
    const test_polygon large({{{1, 1}, {37, 3}, {5, 28}, {30, 29}, {20, -4}}});
    const test_polygon small({{{0.5f, 0.25f}, {3.5f, 1.5f}, {0.75f, 2.75f}}});
    exact_shape_builder builder;
    std::unique_ptr<path_handle> large_path(builder.create_path(large.record()));
    std::unique_ptr<path_handle> small_path(builder.create_path(small.record()));
    std::unique_ptr<paint_handle> paint(builder.create_paint(0xff204060u));
    ASSERT_TRUE(large_path && small_path && paint);

    // The sizes go from 1200 pixels to 20 and back, so cells left from a larger fill would show
    // up. The last step repeats the large path under the other rule. The path pointers are
    // borrowed from the unique_ptrs above.
    const struct
    {
        path_handle* path;
        int w, h;
        fill_rule rule;
    } steps[] = {
        {large_path.get(), 40, 30, rule_non_zero},
        {small_path.get(), 5, 4, rule_even_odd},
        {small_path.get(), 40, 30, rule_non_zero},
        {large_path.get(), 40, 30, rule_even_odd},
    };
    exact_filler reused;
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(step++));
        image a(s.w, s.h, grey_half_alpha), b(s.w, s.h, grey_half_alpha);
        exact_filler fresh;
        reused.fill(a.target, *s.path, *paint, s.rule, scale_and_shift(1, 0.25f, 0.5f));
        fresh.fill(b.target, *s.path, *paint, s.rule, scale_and_shift(1, 0.25f, 0.5f));
        ASSERT_FALSE(reused.fill_failed());
        // The size is checked before n values are read through coverage(), so a wrong size stops
        // the test instead of reading out of range.
        ASSERT_EQ(reused.coverage_width(), s.w);
        ASSERT_EQ(reused.coverage_height(), s.h);
        const size_t n = size_t(s.w) * s.h;
        // Both fillers do the same arithmetic, so the doubles must match exactly; a tolerance
        // could hide leftovers.
        EXPECT_EQ(std::vector<double>(reused.coverage(), reused.coverage() + n),
                  std::vector<double>(fresh.coverage(), fresh.coverage() + n));
        EXPECT_EQ(a.bytes, b.bytes);
        // Without this, two fillers that both drew nothing would pass.
        EXPECT_NE(a.bytes, image(s.w, s.h, grey_half_alpha).bytes) << "nothing drawn";
    }
}

TEST(exact_filler, non_finite_matrix_draws_nothing)
{
    const test_polygon polygon({rectangle_f(0, 0, 3, 2)});
    exact_shape_builder builder;
    std::unique_ptr<path_handle> path(builder.create_path(polygon.record()));
    std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
    ASSERT_TRUE(path && paint);
    matrix_f m;
    m.tx = std::numeric_limits<float>::quiet_NaN();
    image im(3, 2, grey_half_alpha);
    const std::vector<uint8_t> before = im.bytes;
    exact_filler filler;
    filler.fill(im.target, *path, *paint, rule_non_zero, m);
    // A matrix that is not finite counts as nothing to draw, not as a failed fill.
    EXPECT_FALSE(filler.fill_failed());
    EXPECT_EQ(im.bytes, before);
}

TEST(exact_filler, builder_returns_null_when_memory_runs_out)
{
    const test_polygon polygon({rectangle_f(0, 0, 3, 2), rectangle_f(1, 1, 2, 2)});
    exact_shape_builder builder;
    // Refuses the first allocation, then the second, and so on, until a run ends with no refusal.
    // If create_path made 3 allocations, k = 1 to 3 would fire and k = 4 would succeed and end the
    // loop.
    int64_t k = 1;
    for (;; ++k) {
        alloc_fault_arm(k);
        std::unique_ptr<path_handle> path(builder.create_path(polygon.record()));
        const bool fired = alloc_fault_fired();
        // Disarmed before any expectation runs, since reporting a failure allocates memory too.
        alloc_fault_disarm();
        if (!fired) {
            EXPECT_TRUE(path);
            break;
        }
        EXPECT_FALSE(path) << "allocation " << k << " refused";
    }
    // Guards against a fault hook that never fires, which would end the loop at k = 1 with nothing
    // tested.
    EXPECT_GT(k, 1) << "no allocation was refused";
    alloc_fault_arm(1);
    std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
    alloc_fault_disarm();
    EXPECT_FALSE(paint);
}

TEST(exact_filler, fill_that_runs_out_of_memory_leaves_the_image)
{
    const test_polygon polygon({{{1, 1}, {11, 3}, {2, 8}, {10, 9}, {6, -2}}});
    exact_shape_builder builder;
    std::unique_ptr<path_handle> path(builder.create_path(polygon.record()));
    std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
    ASSERT_TRUE(path && paint);

    image expected(12, 9, grey_half_alpha);
    exact_filler reference;
    reference.fill(expected.target, *path, *paint, rule_even_odd, matrix_f());
    ASSERT_FALSE(reference.fill_failed());

    for (int64_t k = 1;; ++k) {
        exact_filler filler; // fresh, so every allocation happens again
        image im(12, 9, grey_half_alpha);
        // The image and this snapshot are made before arming, so only allocations inside fill are
        // counted.
        const std::vector<uint8_t> before = im.bytes;
        alloc_fault_arm(k);
        filler.fill(im.target, *path, *paint, rule_even_odd, matrix_f());
        const bool fired = alloc_fault_fired();
        alloc_fault_disarm();
        if (!fired) {
            EXPECT_FALSE(filler.fill_failed());
            EXPECT_EQ(im.bytes, expected.bytes);
            // k is one more than the number of refused runs, so this asks for at least 3
            // allocations in a fill.
            EXPECT_GT(k, 3) << "fill should allocate several buffers";
            break;
        }
        SCOPED_TRACE("allocation " + std::to_string(k) + " refused");
        // fill reports running out of memory through this flag, where the builder returns null.
        EXPECT_TRUE(filler.fill_failed());
        EXPECT_EQ(im.bytes, before);
        // The next fill starts afresh and succeeds.
        filler.fill(im.target, *path, *paint, rule_even_odd, matrix_f());
        // The flag tells of the latest fill only, so a success clears it.
        EXPECT_FALSE(filler.fill_failed());
        // Matching the reference also needs the failed fill to have blended nothing, or partly
        // covered pixels would be blended twice.
        EXPECT_EQ(im.bytes, expected.bytes);
    }
}

} // namespace
