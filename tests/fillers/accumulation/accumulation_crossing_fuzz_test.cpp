// The accumulation filler with exact crossings against the exact reference
// on rings that make pixels hold three or more windings (crossing_cases.h),
// under both rules: no pixel may be more than 16 levels from exact, and
// every code path must give the same bytes.
//
// 16 levels is the bound the exact crossings are held to. What the method
// itself allows is smaller: unmarked pixels are averaged exactly (within
// the fixed point's rounding, per_pixel) and marked ones are computed
// exactly and rounded once; float mapping of points out at a million
// pixels moves an edge by up to 1/32 of a pixel (8 levels), which is what
// the bound leaves room for. The worst pixel per family is printed.
//
// The reference itself can stray where edges of a ring run over each other
// under a matrix (a spiral's closing edge through its own vertices, seen
// 50 levels off on a column whose geometry runs left of the image, right
// again with the image widened). A pixel more than a level off (beyond
// what rounding explains) is therefore judged again against the reference
// of the same case drawn 16 pixels further right in an image 16 pixels
// wider; where the two references differ by more than a level and the
// filler is within a level of the second, the pixel is counted as the
// reference's, not judged, and the count is printed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "crossing_cases.h"
#include "exact_reference.h"
#include "fuzz_cases.h"

namespace {

// The exact coverage of c drawn margin pixels further right, in an image
// margin pixels wider [square pixels], row-major.
std::vector<double> shifted_exact_coverage(fuzz_case c, fill_rule rule, int margin)
{
    c.width += margin;
    c.matrix.tx += float(margin);
    return exact_coverage_of(c, rule);
}

const double level_bound = 16; // [levels of 255]
const double rounding = 1;     // beyond it a pixel is checked against a second reference

const accumulation_filler::crossings exact_mode = accumulation_filler::crossings::exact;

struct family_result
{
    double worst = 0;       // [levels]
    std::string worst_case; // where
    int64_t cases = 0;
    int64_t reference_strays = 0; // pixels where the two references disagree
};

const int shift_margin = 16; // [pixels]

TEST(accumulation_crossing_fuzz, every_pixel_within_16_levels_of_exact_on_every_path)
{
    const uint64_t cases = fuzz_case_count(60);
    const std::vector<instruction_set> paths = available_paths();
    family_result results[family_count];
    for (int family = 0; family < family_count; ++family)
        for (uint64_t seed = 1; seed <= cases; ++seed) {
            const fuzz_case c = make_crossing_case(family, seed);
            ++results[family].cases;
            for (fill_rule rule : {rule_non_zero, rule_even_odd}) {
                const std::vector<double> exact = exact_coverage_of(c, rule);
                ASSERT_EQ(exact.size(), size_t(c.width) * c.height)
                    << family_name(family) << " seed " << seed;
                std::vector<uint8_t> first_bytes;
                for (instruction_set path : paths) {
                    canary_image image(c.width, c.height);
                    fill_once(image, c.rings, rule, c.matrix, path, 0xff000000u,
                              exact_mode);
                    auto where = [&] {
                        return std::string(family_name(family)) + " seed " +
                               std::to_string(seed) + ", rule " +
                               std::to_string(int(rule)) + ", " + path_name(path) +
                               " path, " + std::to_string(c.width) + " x " +
                               std::to_string(c.height) + "\n" +
                               as_code(c.rings, c.matrix);
                    };
                    ASSERT_EQ(image.changed_canary(), -1) << where();
                    if (first_bytes.empty())
                        first_bytes = image.image_bytes();
                    else
                        ASSERT_TRUE(image.image_bytes() == first_bytes)
                            << "differs from the plain path: " << where();
                    if (path != paths.front()) continue;
                    std::vector<double> shifted; // made when a pixel needs it
                    for (int y = 0; y < c.height; ++y)
                        for (int x = 0; x < c.width; ++x) {
                            const double truth = 255 * exact[size_t(y) * c.width + x];
                            const double d = std::fabs(image.coverage(x, y) - truth);
                            if (d > rounding) {
                                if (shifted.empty())
                                    shifted = shifted_exact_coverage(c, rule, shift_margin);
                                ASSERT_EQ(shifted.size(),
                                          size_t(c.width + shift_margin) * c.height);
                                const double second =
                                    255 * shifted[size_t(y) * (c.width + shift_margin) +
                                                  x + shift_margin];
                                if (std::fabs(second - truth) > rounding &&
                                    std::fabs(image.coverage(x, y) - second) <= rounding) {
                                    ++results[family].reference_strays;
                                    continue;
                                }
                            }
                            if (d > results[family].worst) {
                                results[family].worst = d;
                                results[family].worst_case =
                                    "seed " + std::to_string(seed) + " rule " +
                                    std::to_string(int(rule)) + " pixel (" +
                                    std::to_string(x) + ", " + std::to_string(y) + ")";
                            }
                            ASSERT_LE(d, level_bound)
                                << "pixel (" << x << ", " << y << "): "
                                << image.coverage(x, y) << ", exact " << truth << ", "
                                << where();
                        }
                }
            }
        }
    for (int family = 0; family < family_count; ++family)
        std::printf("%-22s %4lld cases, worst pixel %.3f levels from exact (%s); "
                    "%lld pixels where the reference strayed\n",
                    family_name(family), (long long)results[family].cases,
                    results[family].worst, results[family].worst_case.c_str(),
                    (long long)results[family].reference_strays);
}

} // namespace
