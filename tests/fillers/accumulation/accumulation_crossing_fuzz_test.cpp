// The accumulation filler with exact crossings against the exact reference
// on rings that make pixels hold three or more windings (crossing_cases.h),
// under both rules: no pixel may be more than 16 levels from exact, and
// every code path must give the same bytes.
//
// 16 levels is the bound the exact crossings are held to. What the method
// itself allows is smaller: a pixel's outline is simplified by at most three
// levels of its area, so a pixel that passes as holding two windings is
// averaged within six levels of exact and one that takes the exact path
// is within three, each plus the fixed point's rounding (per_pixel); float
// mapping of points out at a million pixels moves an edge by up to 1/32 of
// a pixel (8 levels), which is what the bound leaves room for. The worst
// pixel per family is printed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "alloc_fault.h"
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

// Which pixels take the exact path: none where every pixel's strands of
// outline leave it two windings (a circle; a ring 0.3 pixels thin, whose
// two sides cross the same pixels the opposite way; a line traced out and
// back along its own points), and some where the outline crosses itself.
// A mode that sent every pixel an outline touches down the exact path would
// be as exact and several times slower; the fuzz above checks the pixels.
// One filler fills them all in turn and must draw what a fresh one draws:
// its per-pixel state is clear between fills.
TEST(accumulation_crossing_pixels, the_exact_path_only_where_three_windings_can_meet)
{
    auto circle = [](double cx, double cy, double r, bool clockwise) {
        ring_f ring;
        for (int i = 0; i < 64; ++i) {
            const double a = (clockwise ? -1 : 1) * two_pi * i / 64;
            ring.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
        }
        return ring;
    };
    ring_f there_and_back;
    for (int i = 0; i <= 40; ++i)
        there_and_back.push_back({float(3.3 + 1.37 * i), float(5.1 + 0.83 * i)});
    for (int i = 39; i > 0; --i) there_and_back.push_back(there_and_back[size_t(i)]);
    ring_f pentagram;
    for (int i = 0; i < 5; ++i) {
        const double a = two_pi * (2 * i % 5) / 5 + 0.1;
        pentagram.push_back({float(32 + 25 * std::cos(a)), float(32 + 25 * std::sin(a))});
    }
    struct shape
    {
        const char* name;
        rings_f rings;
        bool crossing;
    };
    const shape shapes[] = {
        {"circle", {circle(31.7, 30.2, 22.4, false)}, false},
        {"thin ring", {circle(31.7, 30.2, 22.4, false), circle(31.7, 30.2, 22.1, true)}, false},
        {"line there and back", {there_and_back}, false},
        {"pentagram", {pentagram}, true},
    };
    for (instruction_set path : available_paths()) {
        accumulation_filler reused(path, exact_mode);
        for (const shape& s : shapes)
            for (fill_rule rule : {rule_non_zero, rule_even_odd}) {
                accumulation_filler filler(path, exact_mode);
                accumulation_shape_builder builder(&filler), reused_builder(&reused);
                polygon_record p(s.rings);
                std::unique_ptr<path_handle> handle(builder.create_path(p.record));
                std::unique_ptr<path_handle> reused_handle(
                    reused_builder.create_path(p.record));
                std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
                ASSERT_TRUE(handle && reused_handle && paint);
                canary_image image(64, 64), again(64, 64);
                filler.fill(image.target, *handle, *paint, rule, matrix_f());
                reused.fill(again.target, *reused_handle, *paint, rule, matrix_f());
                image.target.flush();
                again.target.flush();
                EXPECT_TRUE(image.image_bytes() == again.image_bytes())
                    << s.name << ", rule " << int(rule) << ", " << path_name(path);
                if (s.crossing)
                    EXPECT_GT(filler.last_exact_pixels(), 0)
                        << s.name << ", rule " << int(rule) << ", " << path_name(path);
                else
                    EXPECT_EQ(filler.last_exact_pixels(), 0)
                        << s.name << ", rule " << int(rule) << ", " << path_name(path);
            }
    }
}

// Out of memory while the crossing walk adds a fill's cells, the fill
// draws the averaged coverage (the cells it added are cleared, and the edge
// walk adds them all); earlier, while the buffers are made, it draws
// nothing. Every allocation of a fresh filler's first fill is refused in
// turn. The star's edges are short, so nothing is allocated after the walk.
TEST(accumulation_crossing_pixels, out_of_memory_in_the_walk_draws_the_averaged_coverage)
{
    ring_f star;
    for (int i = 0; i < 7; ++i) {
        const double a = two_pi * (3 * i % 7) / 7 + 0.2;
        star.push_back({float(12.3 + 9 * std::cos(a)), float(11.6 + 9 * std::sin(a))});
    }
    const rings_f rings = {star};
    const instruction_set path = accumulation_filler::best_available();
    canary_image exact(24, 24), averaged(24, 24), blank(24, 24);
    fill_once(exact, rings, rule_even_odd, matrix_f(), path, 0xff000000u, exact_mode);
    fill_once(averaged, rings, rule_even_odd, matrix_f(), path);
    ASSERT_FALSE(exact.image_bytes() == averaged.image_bytes());
    int64_t fell_back = 0;
    for (int64_t k = 1;; ++k) {
        accumulation_filler filler(path, exact_mode);
        accumulation_shape_builder builder(&filler);
        polygon_record p(rings);
        std::unique_ptr<path_handle> handle(builder.create_path(p.record));
        std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
        ASSERT_TRUE(handle && paint);
        canary_image image(24, 24);
        alloc_fault_arm(k);
        filler.fill(image.target, *handle, *paint, rule_even_odd, matrix_f());
        const bool fired = alloc_fault_fired();
        alloc_fault_disarm();
        image.target.flush();
        ASSERT_EQ(image.changed_canary(), -1) << "allocation " << k << " refused";
        if (!fired) {
            EXPECT_TRUE(image.image_bytes() == exact.image_bytes());
            break;
        }
        const bool is_averaged = image.image_bytes() == averaged.image_bytes();
        EXPECT_TRUE(is_averaged || image.image_bytes() == blank.image_bytes())
            << "allocation " << k << " refused";
        fell_back += is_averaged;
        // The same filler, memory back, draws exactly again.
        canary_image again(24, 24);
        filler.fill(again.target, *handle, *paint, rule_even_odd, matrix_f());
        again.target.flush();
        EXPECT_TRUE(again.image_bytes() == exact.image_bytes()) << "after allocation " << k;
    }
    EXPECT_GT(fell_back, 0) << "no allocation of the crossing walk was refused";
}

} // namespace
