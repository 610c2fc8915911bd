// Targets of every shape: one pixel, 4000 x 3000, widths that leave the
// SIMD sweeps a partial block, strides with padding after each row. The
// canary bytes after every row must survive, and pixels must match the
// exact coverage.
#include <cmath>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "integrated_winding.h"

namespace {

TEST(accumulation_target, one_pixel_image)
{
    struct one_pixel_case
    {
        rings_f rings;
        int coverage;
    };
    const one_pixel_case cases[] = {
        {{rectangle(0.25f, 0.25f, 0.75f, 0.75f)}, 64}, // 63.75
        {{rectangle(-5, -5, 5, 5)}, 255},
        {{rectangle(0.5f, -5, 5, 5)}, 128},           // 127.5 rounds up: no downward bias
        {{rectangle(1, 0, 5, 1)}, 0},                 // touches the right side only
        {{rectangle(-3, 0.75f, 0, 4)}, 0},            // touches the left side only
        {{{{0, 0}, {1, 1}, {0, 1}}}, 128},            // half the pixel, diagonal
        {{rectangle(0.125f, 1e7f, 0.875f, 2e7f)}, 0}, // far below
    };
    for (instruction_set path : available_paths())
        for (const one_pixel_case& c : cases) {
            canary_image image(1, 1, 4);
            fill_once(image, c.rings, rule_non_zero, matrix_f(), path);
            EXPECT_EQ(image.changed_canary(), -1);
            EXPECT_NEAR(image.coverage(0, 0), c.coverage, c.coverage == 128 ? 1 : 0)
                << path_name(path) << " path\n"
                << as_code(c.rings, matrix_f());
        }
}

// Widths around the sweeps' blocks of 8 and 16 pixels, and paddings after
// each row from none to a whole block: a star clipped on every side.
TEST(accumulation_target, odd_widths_and_strides_keep_their_canaries)
{
    const rings_f star = {{{-4.5f, 3.25f},
                           {40.5f, 7.5f},
                           {3.5f, 18.75f},
                           {19.25f, -6.5f},
                           {26.75f, 21.5f}}};
    for (instruction_set path : available_paths())
        for (int width : {1, 3, 7, 8, 9, 15, 16, 17, 23, 31, 33})
            for (int pad : {0, 4, 12, 60}) {
                canary_image image(width, 17, pad);
                for (fill_rule rule : {rule_non_zero, rule_even_odd}) {
                    image.clear();
                    fill_once(image, star, rule, matrix_f(), path);
                    ASSERT_EQ(image.changed_canary(), -1)
                        << "width " << width << ", padding " << pad << ", "
                        << path_name(path);
                    const std::vector<double> a =
                        integrated_winding(mapped_rings(star, matrix_f()), width, 17);
                    for (int y = 0; y < 17; ++y)
                        for (int x = 0; x < width; ++x)
                            ASSERT_LE(
                                std::fabs(
                                    image.coverage(x, y) -
                                    255 * rule_coverage(a[size_t(y) * width + x], rule)),
                                0.5 + slack)
                                << "pixel (" << x << ", " << y << "), width " << width
                                << ", padding " << pad << ", rule " << int(rule) << ", "
                                << path_name(path);
                }
            }
}

// 4000 x 3000: a rectangle with fractional sides over nearly all of it, and a
// corner piece; the covered area and the pixels along the sides are exact.
TEST(accumulation_target, large_image)
{
    canary_image image(4000, 3000, 8);
    for (instruction_set path : available_paths()) {
        image.clear();
        fill_once(image, {rectangle(0.5f, 0.75f, 3999.25f, 2999.5f)}, rule_even_odd,
                  matrix_f(), path);
        ASSERT_EQ(image.changed_canary(), -1) << path_name(path);
        EXPECT_EQ(image.coverage(0, 0), 32); // 0.5 * 0.25 * 255 = 31.875
        long double area = 0;
        for (int y = 0; y < 3000; ++y)
            for (int x = 0; x < 4000; ++x) area += image.coverage(x, y);
        const double exact = (3999.25 - 0.5) * (2999.5 - 0.75) * 255;
        EXPECT_NEAR(double(area), exact, 2 * (4000 + 3000) * 0.5) << path_name(path);
        EXPECT_EQ(image.coverage(0, 1500), 128);    // half: 127.5, ties round up
        EXPECT_EQ(image.coverage(3999, 1500), 64);  // a quarter
        EXPECT_EQ(image.coverage(2000, 0), 64);     // a quarter row
        EXPECT_EQ(image.coverage(2000, 2999), 128); // half a row
        EXPECT_EQ(image.coverage(2000, 1500), 255);
        EXPECT_EQ(image.coverage(3999, 2999), 32); // 0.25 * 0.5 = 31.875

        // A triangle over the far corner, against the exact coverage of the
        // 24 x 24 pixels there (the reference works on the window alone).
        const rings_f corner_ring = {
            {{3990.5f, 2990.25f}, {4100, 2990.25f}, {4100, 3100}}};
        canary_image& corner = image;
        corner.clear();
        fill_once(corner, corner_ring, rule_non_zero, matrix_f(), path);
        ASSERT_EQ(corner.changed_canary(), -1) << path_name(path);
        const std::vector<double> a = integrated_winding(
            mapped_rings(corner_ring, make_matrix(1, 0, 0, 1, -3976, -2976)), 24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_LE(
                    std::fabs(corner.coverage(3976 + x, 2976 + y) -
                              255 * rule_coverage(a[size_t(y) * 24 + x], rule_non_zero)),
                    0.5 + slack)
                    << "pixel (" << 3976 + x << ", " << 2976 + y << "), "
                    << path_name(path);
        EXPECT_EQ(corner.coverage(3000, 2000), 0);
    }
}

} // namespace
