// Random self-crossing rings (fuzz_cases.h) under random matrices, both
// rules, every path, against the model the filler computes: each pixel's
// winding integrated over its area, then the rule (integrated_winding.h).
// Each pixel must stay within half a level (plus the fixed point's sliver)
// of the model, and all paths must give the same bytes. How far that model, and so the
// filler, is from the true coverage where the outline crosses itself inside
// a pixel is accumulation_exact_fuzz_test.cpp's business. A failure prints
// the seed and the ring as code.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "fuzz_cases.h"
#include "integrated_winding.h"

namespace {

// Fills case seed on every path and checks it against the model; worst
// grows to the largest pixel difference seen.
void check_case(uint64_t seed, const std::vector<instruction_set>& paths, double& worst)
{
    const fuzz_case c = make_fuzz_case(seed);
    const std::vector<double> a =
        integrated_winding(mapped_rings(c.rings, c.matrix), c.width, c.height);
    for (fill_rule rule : {rule_non_zero, rule_even_odd}) {
        std::vector<uint8_t> plain;
        for (instruction_set path : paths) {
            canary_image image(c.width, c.height, 4 * (seed % 5));
            fill_once(image, c.rings, rule, c.matrix, path);
            ASSERT_EQ(image.changed_canary(), -1) << "seed " << seed;
            if (path == instruction_set::plain) {
                plain = image.image_bytes();
            } else {
                ASSERT_TRUE(image.image_bytes() == plain)
                    << "seed " << seed << ", rule " << int(rule) << ": the "
                    << path_name(path) << " path differs from the plain one\n"
                    << as_code(c.rings, c.matrix);
                continue;
            }
            // No check of the summed area: the pixel bound below pins each
            // pixel to the model rounded to nearest (or, within 1/16 of a
            // half level, its other neighbour), so the sum is pinned too.
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const double model =
                        255 * rule_coverage(a[size_t(y) * c.width + x], rule);
                    const double d = std::fabs(image.coverage(x, y) - model);
                    worst = std::fmax(worst, d);
                    ASSERT_LE(d, per_pixel)
                        << "seed " << seed << ", rule " << int(rule) << ", pixel (" << x
                        << ", " << y << ") of " << c.width << " x " << c.height << ": "
                        << image.coverage(x, y) << ", model " << model << "\n"
                        << as_code(c.rings, c.matrix);
                }
        }
    }
}

TEST(accumulation_fuzz, random_rings_match_integrated_winding_on_every_path)
{
    const std::vector<instruction_set> paths = available_paths();
    double worst = 0;
    const uint64_t cases = fuzz_case_count(300);
    for (uint64_t seed = 1; seed <= cases && !HasFatalFailure(); ++seed)
        check_case(seed, paths, worst);
    std::printf("worst pixel over the fuzz: %.4f levels from the integrated winding\n",
                worst);
}

// Cases a longer fuzz run found, kept in the short one. Seed 1044: an edge
// that ends exactly on the image's left side once read that side as crossed
// a rounding error early and touched the cell left of cell (0, 0), outside
// the buffer (seen under AddressSanitizer).
TEST(accumulation_fuzz, cases_found_by_longer_runs)
{
    double worst = 0;
    for (uint64_t seed : {1044}) check_case(seed, available_paths(), worst);
}

} // namespace
