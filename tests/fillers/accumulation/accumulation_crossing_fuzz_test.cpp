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

const double level_bound = 16; // [levels of 255]

const accumulation_filler::crossings exact_mode = accumulation_filler::crossings::exact;

struct family_result
{
    double worst = 0;       // [levels]
    std::string worst_case; // where
    int64_t cases = 0;
};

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
                    for (int y = 0; y < c.height; ++y)
                        for (int x = 0; x < c.width; ++x) {
                            const double truth = 255 * exact[size_t(y) * c.width + x];
                            const double d = std::fabs(image.coverage(x, y) - truth);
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
        std::printf("%-22s %4lld cases, worst pixel %.3f levels from exact (%s)\n",
                    family_name(family), (long long)results[family].cases,
                    results[family].worst, results[family].worst_case.c_str());
}

} // namespace
