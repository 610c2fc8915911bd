// Random self-crossing rings under random matrices, both rules, every path,
// against the exact coverage: long-edged polygons, free-hand scribbles of
// sub-pixel steps, and jittered stars, placed to cross every side of small
// images of odd sizes. Each pixel must stay within half a level (plus the
// fixed point's sliver) of exact, the covered area within rounding of the
// exact area, and all paths must give the same bytes. A failure prints the
// seed and the ring as code.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "integrated_winding.h"

namespace {

// Where many pieces meet in one pixel their roundings (each within 2^-16 of
// a pixel's area) add up; 1/16 of a level leaves room for ~250 of them.
const double per_pixel = 0.5 + 1.0 / 16;

// splitmix64: the same numbers on every machine and library.
struct random_source
{
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi)
    {
        return lo + (hi - lo) * double(next() >> 11) * 0x1p-53;
    }
    int below(int n) { return int(next() % uint64_t(n)); }
};

struct fuzz_case
{
    rings_f rings;
    matrix_f matrix;
    int width, height;
};

fuzz_case make_case(uint64_t seed)
{
    random_source r{seed};
    fuzz_case c;
    c.width = 8 + r.below(41);
    c.height = 8 + r.below(33);
    ring_f ring;
    const int kind = r.below(3);
    if (kind == 0) {
        // Long edges crossing each other and the image's sides.
        const int n = 3 + r.below(38);
        for (int i = 0; i < n; ++i)
            ring.push_back({float(r.uniform(-12, c.width + 12)),
                            float(r.uniform(-12, c.height + 12))});
    } else if (kind == 1) {
        // A pen wandering in sub-pixel steps, closed back to its start.
        double x = r.uniform(0, c.width), y = r.uniform(0, c.height);
        double heading = r.uniform(0, 6.283185307179586), turn = 0;
        const int n = 50 + r.below(400);
        const double step = r.uniform(0.02, 0.6);
        for (int i = 0; i < n; ++i) {
            ring.push_back({float(x), float(y)});
            turn = 0.8 * turn + r.uniform(-0.5, 0.5);
            heading += turn;
            const double s = step * r.uniform(0.1, 1.9);
            x += s * std::cos(heading);
            y += s * std::sin(heading);
        }
    } else {
        // A star {p/q} with jittered points.
        const int p = 5 + r.below(9), q = 2 + r.below(3);
        const double cx = r.uniform(0, c.width), cy = r.uniform(0, c.height);
        const double radius = r.uniform(2, 2 * c.width);
        for (int i = 0; i < p; ++i) {
            const double a = 6.283185307179586 * (i * q % p) / p;
            ring.push_back({float(cx + radius * std::cos(a) + r.uniform(-0.3, 0.3)),
                            float(cy + radius * std::sin(a) + r.uniform(-0.3, 0.3))});
        }
    }
    c.rings = {ring};
    const double angle = r.uniform(0, 6.283185307179586), scale = r.uniform(0.5, 2.0);
    const double shear = r.uniform(-0.3, 0.3);
    const double cx = c.width / 2.0, cy = c.height / 2.0;
    const double sx = scale * std::cos(angle), sy = scale * std::cos(angle);
    const double shy = scale * std::sin(angle), shx = -scale * std::sin(angle) + shear;
    // About the image's centre, then moved by up to a third of it.
    const double tx =
        cx - (sx * cx + shx * cy) + r.uniform(-c.width / 3.0, c.width / 3.0);
    const double ty =
        cy - (shy * cx + sy * cy) + r.uniform(-c.height / 3.0, c.height / 3.0);
    c.matrix =
        make_matrix(float(sx), float(shy), float(shx), float(sy), float(tx), float(ty));
    return c;
}

TEST(accumulation_fuzz, random_rings_match_exact_coverage_on_every_path)
{
    const std::vector<instruction_set> paths = available_paths();
    double worst = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        const fuzz_case c = make_case(seed);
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
                double area = 0, exact_area = 0;
                long partial = 0;
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < c.width; ++x) {
                        const double exact =
                            255 * rule_coverage(a[size_t(y) * c.width + x], rule);
                        const double d = std::fabs(image.coverage(x, y) - exact);
                        worst = std::fmax(worst, d);
                        ASSERT_LE(d, per_pixel)
                            << "seed " << seed << ", rule " << int(rule) << ", pixel ("
                            << x << ", " << y << ") of " << c.width << " x " << c.height
                            << ": " << image.coverage(x, y) << ", exact " << exact << "\n"
                            << as_code(c.rings, c.matrix);
                        area += image.coverage(x, y);
                        exact_area += exact;
                        partial += exact > 0.5 && exact < 254.5;
                    }
                // Unbiased rounding errors (up to half a level, spread 0.29)
                // mostly cancel: a tenth of a level per partly covered pixel
                // is far above chance and far below a one-sided rounding.
                EXPECT_LE(std::fabs(area - exact_area), 3 + 0.1 * partial)
                    << "seed " << seed << ", rule " << int(rule) << ", " << partial
                    << " partly covered pixels";
            }
        }
    }
    std::printf("worst pixel over the fuzz: %.4f levels from exact\n", worst);
}

} // namespace
