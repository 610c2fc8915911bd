// The SIMD paths against the plain one: byte-identical images on the six
// benchmark tests, built through the real test set and drawn under the
// suite's own matrices (its first run and a later one), and the plain path's
// image of each test against the exact coverage.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "exact_reference.h"
#include "harness/benchmark_suite.h"
#include "integrated_winding.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

// The six tests built by build_polygon_suite through an accumulation
// builder, with the suite's matrices; the suite owns the one filler it is
// given, the tests' handles work with any accumulation_filler.
class benchmark_tests
{
public:
    benchmark_tests()
    {
        accumulation_filler* owned = new accumulation_filler(instruction_set::plain);
        accumulation_shape_builder builder(owned);
        suite.reset(build_polygon_suite(builder, std::unique_ptr<filler>(owned), "a"));
        if (suite) suite->scale = 2.0f; // as the benchmark programs set it
    }

    bool ready() const { return suite != nullptr; }

    // The matrix of run `run` of test `test`, as the suite makes it.
    matrix_f matrix(int32_t test, int run)
    {
        suite->current = test; // slot (filler 0, test)
        suite->reset_slot(test);
        matrix_f m;
        for (int i = 0; i <= run; ++i) suite->frame_matrix(m);
        return m;
    }

    test_case& test(int32_t t) { return *suite->tests[t]; }

    // The polygon test t draws, as one ring.
    static rings_f rings(int32_t t)
    {
        const point_f* data[3] = {polygon_1_points, polygon_2_points, polygon_3_points};
        const int32_t counts[3] = {polygon_1_vertex_count, polygon_2_vertex_count,
                                   polygon_3_vertex_count};
        return {ring_f(data[t / 2], data[t / 2] + counts[t / 2])};
    }
    const char* name(int32_t t) const { return suite->test_names[t]; }

private:
    std::unique_ptr<benchmark_suite> suite;
};

TEST(accumulation_paths, same_bytes_on_the_benchmark_tests)
{
    benchmark_tests tests;
    ASSERT_TRUE(tests.ready());
    const std::vector<instruction_set> paths = available_paths();
    if (paths.size() < 2) GTEST_SKIP() << "this machine has no SIMD path";
    for (crossings mode : both_modes) {
    SCOPED_TRACE(mode_name(mode));
    std::vector<std::unique_ptr<accumulation_filler>> fillers;
    for (instruction_set p : paths) fillers.emplace_back(new accumulation_filler(p, mode));
    for (int32_t t = 0; t < polygon_test_count; ++t)
        for (int run : {0, 150}) {
            const matrix_f m = tests.matrix(t, run);
            std::vector<uint8_t> plain;
            for (size_t i = 0; i < paths.size(); ++i) {
                canary_image image(benchmark_image_width, benchmark_image_height, 0);
                tests.test(t).execute(*fillers[i], image.target, m);
                ASSERT_EQ(image.changed_canary(), -1);
                if (i == 0) {
                    plain = image.image_bytes();
                    continue;
                }
                EXPECT_TRUE(image.image_bytes() == plain)
                    << tests.name(t) << ", run " << run << ": the " << path_name(paths[i])
                    << " path differs from the plain one";
            }
        }
    }
}

// A path of many small contours, as a glyph is: the AVX2 walk takes its
// contours' edges in shared batches, with the edge from one contour's end
// to the next one's start in any lane of a full batch or of the last; more
// contours than one call of its walk takes (32 gaps), and some reaching out
// of the image. Every path must draw what the plain one draws, which draws
// the contours one by one.
TEST(accumulation_paths, many_contours_in_shared_batches_match_the_plain_path)
{
    const std::vector<instruction_set> paths = available_paths();
    if (paths.size() < 2) GTEST_SKIP() << "this machine has no SIMD path";
    rings_f rings;
    for (int k = 0; k < 45; ++k) {
        // 1 to 11 edges: a ring of n points has n edges, its closing one included.
        const int n = 1 + k % 11;
        const float cx = -4.0f + 9.3f * float(k % 12), cy = -3.0f + 10.7f * float(k / 12);
        const float r = 2.5f + 0.37f * float(k % 7);
        ring_f ring;
        for (int i = 0; i < n; ++i) {
            const float a = (k % 2 ? -6.2831853f : 6.2831853f) * float(i) / float(n) + 0.3f * k;
            ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        rings.push_back(ring);
    }
    // Unmoved, and turned (where a gap edge that only lost its height
    // before the matrix would draw); the first 1, 2, ... contours, so that
    // the gaps fall in every lane of full batches and of last ones.
    const matrix_f matrices[] = {matrix_f(), make_matrix(0.9f, 0.4f, -0.4f, 0.9f, 8.0f, 2.0f)};
    for (const matrix_f& m : matrices)
        for (fill_rule rule : {rule_non_zero, rule_even_odd})
            for (size_t count = 1; count <= rings.size(); ++count) {
                const rings_f first(rings.begin(), rings.begin() + count);
                canary_image plain(100, 40);
                fill_once(plain, first, rule, m);
                if (count == rings.size()) {
                    int covered = 0;
                    for (int y = 0; y < 40; ++y)
                        for (int x = 0; x < 100; ++x) covered += plain.coverage(x, y) > 0;
                    EXPECT_GT(covered, 500);
                }
                for (size_t i = 1; i < paths.size(); ++i) {
                    canary_image image(100, 40);
                    fill_once(image, first, rule, m, paths[i]);
                    ASSERT_EQ(image.changed_canary(), -1);
                    ASSERT_TRUE(image.image_bytes() == plain.image_bytes())
                        << "the " << path_name(paths[i])
                        << " path differs from the plain one, rule " << int(rule) << ":\n"
                        << as_code(first, m);
                }
            }
}

// Against the exact coverage, the plain path on each test's first run: every
// pixel within one level and the coverage unbiased (the mean difference
// over the pixels an edge crosses stays near zero; rounding alone would give
// a spread of 0.29 levels and a mean of 0).
TEST(accumulation_paths, benchmark_tests_match_exact_coverage)
{
    benchmark_tests tests;
    ASSERT_TRUE(tests.ready());
    accumulation_filler filler(instruction_set::plain);
    for (int32_t t = 0; t < polygon_test_count; ++t) {
        const matrix_f m = tests.matrix(t, 0);
        canary_image image(benchmark_image_width, benchmark_image_height, 0);
        tests.test(t).execute(filler, image.target, m);
        const rings_f rings = benchmark_tests::rings(t);
        const std::vector<double> a =
            integrated_winding(mapped_rings(rings, m), benchmark_image_width, benchmark_image_height);
        const fill_rule rule = tests.test(t).rules[0];
        double worst = 0, sum = 0;
        long partial = 0;
        for (int y = 0; y < benchmark_image_height; ++y)
            for (int x = 0; x < benchmark_image_width; ++x) {
                const double exact = 255 * rule_coverage(a[size_t(y) * benchmark_image_width + x], rule);
                const double d = image.coverage(x, y) - exact;
                worst = std::fmax(worst, std::fabs(d));
                if (exact > 0.5 && exact < 254.5) {
                    sum += d;
                    ++partial;
                }
            }
        EXPECT_LE(worst, 1.0) << tests.name(t);
        EXPECT_LE(std::fabs(sum / partial), 0.05)
            << tests.name(t) << " over " << partial << " pixels";
        std::printf("%s: worst %.3f levels, mean %+.4f over %ld partly covered pixels\n",
                    tests.name(t), worst, sum / partial, partial);
    }
}

// With exact crossings, against the exact reference on each test's first
// and last run: no pixel more than 16 levels off and the area within
// 0.05 %, where the plain mode misses crossed pixels by up to 190 levels.
TEST(accumulation_paths, exact_crossings_on_the_benchmark_tests)
{
    benchmark_tests tests;
    ASSERT_TRUE(tests.ready());
    accumulation_filler filler(accumulation_filler::best_available(), crossings::exact);
    for (int32_t t = 0; t < polygon_test_count; ++t)
        for (int run : {0, 200}) {
            fuzz_case c;
            c.rings = benchmark_tests::rings(t);
            c.matrix = tests.matrix(t, run);
            c.width = benchmark_image_width;
            c.height = benchmark_image_height;
            canary_image image(c.width, c.height, 0);
            tests.test(t).execute(filler, image.target, c.matrix);
            const std::vector<double> exact =
                exact_coverage_of(c, tests.test(t).rules[0]);
            ASSERT_EQ(exact.size(), size_t(c.width) * c.height);
            double worst = 0, area = 0, exact_area = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const double truth = 255 * exact[size_t(y) * c.width + x];
                    worst = std::fmax(worst, std::fabs(image.coverage(x, y) - truth));
                    area += image.coverage(x, y);
                    exact_area += truth;
                }
            const double area_pct = 100 * (area - exact_area) / exact_area;
            EXPECT_LE(worst, 16.0) << tests.name(t) << ", run " << run;
            EXPECT_LE(std::fabs(area_pct), 0.05) << tests.name(t) << ", run " << run;
            std::printf("%s, run %d: worst %.3f levels, area %+.4f %%, %lld pixels by "
                        "the exact path\n",
                        tests.name(t), run, worst, area_pct,
                        (long long)filler.last_exact_pixels());
        }
}

} // namespace
