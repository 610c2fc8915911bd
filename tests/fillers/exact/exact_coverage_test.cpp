// exact_coverage against areas worked out by hand, and against dense
// supersampling by the winding number of each sample point.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc_fault.h"
#include "fillers/exact/exact_coverage.h"

namespace {

typedef std::vector<point_d> ring_d;
typedef std::vector<ring_d> rings_d;

const double pi = 3.14159265358979323846;

// The rings packed as exact_coverage takes them.
struct packed
{
    explicit packed(const rings_d& rings)
    {
        for (const ring_d& r : rings) {
            points.insert(points.end(), r.begin(), r.end());
            sizes.push_back(int32_t(r.size()));
        }
    }
    bool compute(exact_coverage& c, int w, int h, fill_rule rule) const
    {
        return c.compute(points.data(), sizes.data(), int32_t(sizes.size()), w, h, rule);
    }
    std::vector<point_d> points;
    std::vector<int32_t> sizes;
};

std::string to_code(const rings_d& rings)
{
    std::string s = "{";
    char buffer[64];
    for (const ring_d& r : rings) {
        s += "{";
        for (const point_d& p : r) {
            std::snprintf(buffer, sizeof buffer, "{%.17g, %.17g}, ", p.x, p.y);
            s += buffer;
        }
        s += "}, ";
    }
    return s + "}";
}

const char* rule_name(fill_rule rule)
{
    return rule == rule_non_zero ? "non-zero" : "even-odd";
}

ring_d rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

ring_d reversed(ring_d r)
{
    std::reverse(r.begin(), r.end());
    return r;
}

// Regular star polygon {5/2} about (cx, cy), first tip straight up.
ring_d pentagram(double cx, double cy, double radius)
{
    ring_d r;
    for (int i = 0; i < 5; ++i) {
        const double a = (-90.0 + 144.0 * i) * pi / 180;
        r.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return r;
}

// Areas of a regular pentagram of tip radius R: its outline is a decagon of
// alternate radii R and r = R cos 72 / cos 36, whose inner pentagon is wound
// twice.
double pentagram_outline_area(double radius)
{
    const double inner = radius * std::cos(0.4 * pi) / std::cos(0.2 * pi);
    return 5 * radius * inner * std::sin(0.2 * pi);
}
double pentagram_centre_area(double radius)
{
    const double inner = radius * std::cos(0.4 * pi) / std::cos(0.2 * pi);
    return 2.5 * inner * inner * std::sin(0.4 * pi);
}

// ---------------------------------------------------------------------------
// Hand-computed cases.

struct hand_case
{
    const char* name;
    rings_d rings;
    fill_rule rule;
    int width, height;
    std::vector<double> expected; // row-major
};

std::vector<hand_case> both_rules(const char* name, const rings_d& rings, int w, int h,
                                  const std::vector<double>& expected)
{
    return {{name, rings, rule_even_odd, w, h, expected},
            {name, rings, rule_non_zero, w, h, expected}};
}

std::vector<hand_case> hand_cases()
{
    std::vector<hand_case> cases;
    auto add = [&](const std::vector<hand_case>& more) {
        cases.insert(cases.end(), more.begin(), more.end());
    };
    const double star = pentagram_outline_area(0.45);
    const double star_centre = pentagram_centre_area(0.45);

    add(both_rules("rectangle at quarter offsets", {rectangle(0.25, 0.5, 2.75, 1.75)}, 3,
                   2, {0.375, 0.5, 0.375, 0.5625, 0.75, 0.5625}));
    add(both_rules("rectangle on pixel boundaries", {rectangle(1, 1, 3, 2)}, 4, 3,
                   {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}));
    // Hypotenuse y = 2 - x / 2: pixel (2, 0) holds the integral of
    // 2 - x / 2 over [2, 3], 0.75.
    const std::vector<double> triangle = {1, 1, 0.75, 0.25, 0.75, 0.25, 0, 0};
    add(both_rules("triangle", {{{0, 0}, {4, 0}, {0, 2}}}, 4, 2, triangle));
    add(both_rules("triangle, other orientation", {{{0, 2}, {4, 0}, {0, 0}}}, 4, 2,
                   triangle));
    add(both_rules("triangle with repeated vertices and explicit closure",
                   {{{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 0}, {0, 2}, {0, 0}}}, 4, 2,
                   triangle));
    // Two triangles of opposite winding meeting at (1.5, 1.5), inside pixel
    // (1, 1), which each covers a quarter of.
    add(both_rules("bow-tie crossing inside a pixel", {{{0, 0}, {3, 3}, {3, 0}, {0, 3}}},
                   3, 3, {0.5, 0, 0.5, 1, 0.5, 1, 0.5, 0, 0.5}));
    add(both_rules("bow-tie crossing at a pixel corner",
                   {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, 2, 2, {0.5, 0.5, 0.5, 0.5}));
    cases.push_back({"pentagram inside one pixel",
                     {pentagram(1.5, 1.5, 0.45)},
                     rule_non_zero,
                     3,
                     3,
                     {0, 0, 0, 0, star, 0, 0, 0, 0}});
    cases.push_back({"pentagram inside one pixel",
                     {pentagram(1.5, 1.5, 0.45)},
                     rule_even_odd,
                     3,
                     3,
                     {0, 0, 0, 0, star - star_centre, 0, 0, 0, 0}});
    const ring_d square = rectangle(0.5, 0.5, 2.5, 2.5);
    ring_d square_twice = square;
    square_twice.insert(square_twice.end(), square.begin(), square.end());
    cases.push_back({"square wound twice",
                     {square_twice},
                     rule_non_zero,
                     3,
                     3,
                     {0.25, 0.5, 0.25, 0.5, 1, 0.5, 0.25, 0.5, 0.25}});
    cases.push_back({"square wound twice",
                     {square_twice},
                     rule_even_odd,
                     3,
                     3,
                     std::vector<double>(9, 0.0)});
    // One ring: the outer square, an out-and-back diagonal to the inner
    // square, the inner square the same way round, then back along the
    // diagonal. The inner square is wound twice.
    const rings_d loop_in_loop = {{{0.5, 0.5},
                                   {4.5, 0.5},
                                   {4.5, 4.5},
                                   {0.5, 4.5},
                                   {0.5, 0.5},
                                   {1.5, 1.5},
                                   {3.5, 1.5},
                                   {3.5, 3.5},
                                   {1.5, 3.5},
                                   {1.5, 1.5}}};
    cases.push_back({"loop inside a loop",
                     loop_in_loop,
                     rule_non_zero,
                     5,
                     5,
                     {0.25, 0.5, 0.5, 0.5, 0.25, 0.5, 1,   1,    1,   0.5, 0.5, 1,   1,
                      1,    0.5, 0.5, 1,   1,    1,   0.5, 0.25, 0.5, 0.5, 0.5, 0.25}});
    cases.push_back(
        {"loop inside a loop",
         loop_in_loop,
         rule_even_odd,
         5,
         5,
         {0.25, 0.5, 0.5, 0.5,  0.25, 0.5,  0.75, 0.5,  0.75, 0.5, 0.5, 0.5, 0,
          0.5,  0.5, 0.5, 0.75, 0.5,  0.75, 0.5,  0.25, 0.5,  0.5, 0.5, 0.25}});
    // Spikes out of the right side into pixel (3, 1) and into the square
    // from its left side: zero area either way.
    add(both_rules("square with spikes out and in",
                   {{{0.5, 0.5},
                     {2.5, 0.5},
                     {2.5, 1.5},
                     {3.75, 1.25},
                     {2.5, 1.5},
                     {2.5, 2.5},
                     {0.5, 2.5},
                     {0.5, 1.5},
                     {2.25, 1.75},
                     {0.5, 1.5}}},
                   4, 3, {0.25, 0.5, 0.25, 0, 0.5, 1, 0.5, 0, 0.25, 0.5, 0.25, 0}));
    add(both_rules("two rectangles sharing an edge",
                   {rectangle(0.5, 0.5, 1.5, 1.5), rectangle(1.5, 0.5, 2.5, 1.5)}, 3, 2,
                   {0.25, 0.5, 0.25, 0.25, 0.5, 0.25}));
    // A = [0.5, 2.5] x [0.5, 1.5], B = [1.5, 2.75] x [0.25, 1.75]; they
    // overlap in [1.5, 2.5] x [0.5, 1.5]. Union A + B - both, exclusive
    // A + B - 2 both, per pixel.
    const rings_d overlapping = {rectangle(0.5, 0.5, 2.5, 1.5),
                                 rectangle(1.5, 0.25, 2.75, 1.75)};
    cases.push_back({"overlapping rectangles",
                     overlapping,
                     rule_non_zero,
                     3,
                     2,
                     {0.25, 0.625, 0.5625, 0.25, 0.625, 0.5625}});
    cases.push_back({"overlapping rectangles",
                     overlapping,
                     rule_even_odd,
                     3,
                     2,
                     {0.25, 0.375, 0.3125, 0.25, 0.375, 0.3125}});
    add(both_rules("rectangle half outside on the left",
                   {rectangle(-1.5, 0.25, 1.25, 1.75)}, 3, 2,
                   {0.75, 0.1875, 0, 0.75, 0.1875, 0}));
    add(both_rules("rectangle half outside on the right",
                   {rectangle(1.75, 0.25, 4.5, 1.75)}, 3, 2,
                   {0, 0.1875, 0.75, 0, 0.1875, 0.75}));
    add(both_rules("rectangle half outside at the top", {rectangle(0.25, -2, 2.75, 0.5)},
                   3, 2, {0.375, 0.5, 0.375, 0, 0, 0}));
    add(both_rules("rectangle half outside at the bottom",
                   {rectangle(0.25, 1.5, 2.75, 5)}, 3, 2, {0, 0, 0, 0.375, 0.5, 0.375}));
    // Hypotenuse y = (2 - x) / 2 enters the image at (0, 1).
    add(both_rules("triangle cut by the left side", {{{-2, 0}, {2, 0}, {-2, 2}}}, 3, 2,
                   {0.75, 0.25, 0, 0, 0, 0}));
    // Hypotenuse x = 2 - 1.5 y leaves the image at (0, 4/3), inside row 1;
    // mirrored about x = 1.5 for the right side.
    add(both_rules("triangle crossing the left side inside a row",
                   {{{-1, 0}, {2, 0}, {-1, 2}}}, 3, 2,
                   {11.0 / 12, 1.0 / 3, 0, 1.0 / 12, 0, 0}));
    add(both_rules("triangle crossing the right side inside a row",
                   {{{4, 0}, {1, 0}, {4, 2}}}, 3, 2,
                   {0, 1.0 / 3, 11.0 / 12, 0, 0, 1.0 / 12}));
    add(both_rules("rings wholly outside on every side",
                   {rectangle(-3, 0, -1, 2), rectangle(3.5, 0, 5, 2),
                    rectangle(0, -4, 3, -0.5), rectangle(0, 2, 3, 3)},
                   3, 2, std::vector<double>(6, 0.0)));
    add(both_rules("ring around the whole image", {rectangle(-10, -10, 10, 10)}, 3, 2,
                   std::vector<double>(6, 1.0)));
    return cases;
}

TEST(exact_coverage, matches_hand_computed_areas)
{
    exact_coverage coverage;
    for (const hand_case& c : hand_cases()) {
        SCOPED_TRACE(std::string(c.name) + ", " + rule_name(c.rule) + ", rings " +
                     to_code(c.rings));
        ASSERT_TRUE(packed(c.rings).compute(coverage, c.width, c.height, c.rule));
        ASSERT_EQ(coverage.width(), c.width);
        ASSERT_EQ(coverage.height(), c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_NEAR(coverage.coverage()[y * c.width + x],
                            c.expected[y * c.width + x], 1e-9)
                    << "pixel (" << x << ", " << y << ")";
    }
}

// ---------------------------------------------------------------------------
// Supersampling.

const int samples = 256; // per pixel side

// Coverage of every pixel by n x n points at the centres of a regular grid,
// each inside when the rule holds for its winding number. Per sample row
// the crossings of the row's line are sorted once.
std::vector<double> supersampled(const rings_d& rings, int w, int h, fill_rule rule,
                                 int n = samples)
{
    std::vector<double> out(size_t(w) * h, 0.0);
    std::vector<std::pair<double, int>> crossings;
    for (int row = 0; row < h * n; ++row) {
        const double y = (row + 0.5) / n;
        crossings.clear();
        for (const ring_d& r : rings)
            for (size_t i = 0; i < r.size(); ++i) {
                const point_d& a = r[i];
                const point_d& b = r[(i + 1) % r.size()];
                const bool down = a.y <= y && y < b.y, up = b.y <= y && y < a.y;
                if (!down && !up) continue;
                const double x = a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
                crossings.push_back({x, down ? 1 : -1});
            }
        // No crossing: the winding is 0 all along the line.
        if (crossings.empty()) continue;
        std::sort(crossings.begin(), crossings.end());
        size_t next = 0;
        int winding = 0;
        for (int column = 0; column < w * n; ++column) {
            const double x = (column + 0.5) / n;
            while (next < crossings.size() && crossings[next].first < x)
                winding += crossings[next++].second;
            const bool inside = rule == rule_non_zero ? winding != 0 : (winding & 1) != 0;
            if (inside) out[size_t(row / n) * w + column / n] += 1;
        }
    }
    for (double& v : out) v /= double(n) * n;
    return out;
}

// Whether segment ab meets the closed square [x, x+1] x [y, y+1].
bool meets_square(point_d a, point_d b, int x, int y)
{
    double t0 = 0, t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double lo[2] = {x - a.x, y - a.y}, hi[2] = {x + 1 - a.x, y + 1 - a.y};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (lo[k] > 0 || hi[k] < 0) return false;
            continue;
        }
        double u = lo[k] / d[k], v = hi[k] / d[k];
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
    }
    return t0 <= t1;
}

// Where segments ab and cd cross at a single point, that point.
bool crossing_point(point_d a, point_d b, point_d c, point_d d, point_d& at)
{
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double denominator = rx * sy - ry * sx;
    if (denominator == 0) return false;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denominator;
    if (t < 0 || t > 1 || u < 0 || u > 1) return false;
    at = {a.x + t * rx, a.y + t * ry};
    return true;
}

// Sampling error bound for one pixel sampled n x n. Each sample row's count
// errs by less than one sample (1/n^2) wherever an edge crosses the row's
// line inside the pixel: at most 1/n per edge over the n rows. A row's line
// stands for its band of height 1/n exactly while the covered length varies
// linearly over the band, so only bands holding a kink (an edge's end or its
// exit through a pixel side, two per edge, or a crossing of two edges) err,
// by at most 1/n each. Hence (3 edges + crossings) / n.
double sampling_bound(const rings_d& rings, int x, int y, int n = samples)
{
    std::vector<std::pair<point_d, point_d>> edges;
    for (const ring_d& r : rings)
        for (size_t i = 0; i < r.size(); ++i)
            if (meets_square(r[i], r[(i + 1) % r.size()], x, y))
                edges.push_back({r[i], r[(i + 1) % r.size()]});
    int crossings = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            point_d at;
            if (crossing_point(edges[i].first, edges[i].second, edges[j].first,
                               edges[j].second, at) &&
                at.x >= x && at.x <= x + 1 && at.y >= y && at.y <= y + 1)
                ++crossings;
        }
    return (3.0 * double(edges.size()) + crossings) / n + 1e-12;
}

// A ring of n vertices spread over the image and a margin around it, so
// that edges cross each other and leave the image. grid > 0 snaps every
// coordinate to multiples of 1 / grid, which brings coincident edges,
// repeated vertices and edges on pixel boundaries.
ring_d random_ring(uint32_t seed, int n, int w, int h, int grid)
{
    std::mt19937 random(seed);
    auto unit = [&random]() { return double(random() >> 8) / double(1u << 24); };
    const double margin = 1.5;
    ring_d r;
    for (int i = 0; i < n; ++i) {
        double x = -margin + unit() * (w + 2 * margin);
        double y = -margin + unit() * (h + 2 * margin);
        if (grid > 0) {
            x = std::round(x * grid) / grid;
            y = std::round(y * grid) / grid;
        }
        r.push_back({x, y});
    }
    return r;
}

struct sampled_case
{
    std::string name;
    rings_d rings;
    int width, height;
};

std::vector<sampled_case> sampled_cases()
{
    std::vector<sampled_case> cases;
    const int w = 8, h = 6;
    for (uint32_t seed = 1; seed <= 6; ++seed)
        cases.push_back({"random ring, seed " + std::to_string(seed),
                         {random_ring(seed, 10 + int(seed) * 2, w, h, 0)},
                         w,
                         h});
    for (uint32_t seed = 11; seed <= 13; ++seed)
        cases.push_back({"quarter-pixel grid ring, seed " + std::to_string(seed),
                         {random_ring(seed, 16, w, h, 4)},
                         w,
                         h});
    cases.push_back({"two random rings, seeds 21 and 22",
                     {random_ring(21, 9, w, h, 0), reversed(random_ring(22, 9, w, h, 0))},
                     w,
                     h});
    cases.push_back({"pentagram across pixels", {pentagram(3.7, 3.1, 2.9)}, w, h});
    return cases;
}

// Every pixel of every case under both rules within sampling_bound of n x n
// samples.
void expect_agreement_with_supersampling(const std::vector<sampled_case>& cases, int n)
{
    exact_coverage coverage;
    for (const sampled_case& c : cases)
        for (fill_rule rule : {rule_even_odd, rule_non_zero}) {
            SCOPED_TRACE(c.name + ", " + rule_name(rule) + ", " +
                         std::to_string(c.width) + " x " + std::to_string(c.height) +
                         ", rings " + to_code(c.rings));
            ASSERT_TRUE(packed(c.rings).compute(coverage, c.width, c.height, rule));
            const std::vector<double> reference =
                supersampled(c.rings, c.width, c.height, rule, n);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    EXPECT_NEAR(coverage.coverage()[y * c.width + x],
                                reference[size_t(y) * c.width + x],
                                sampling_bound(c.rings, x, y, n))
                        << "pixel (" << x << ", " << y << ")";
        }
}

TEST(exact_coverage, agrees_with_dense_supersampling)
{
    expect_agreement_with_supersampling(sampled_cases(), samples);
}

// Rings where an edge runs through another edge's end point and on along
// (or back over) that edge: three collinear points. The end point's x is
// exact while the other edge's x there is interpolated, so the two meet
// within rounding at a slab's top, in either order. Reduced from spirals of
// the accumulation crossing fuzz (crossing_cases.h, under their float
// matrices; the digits are the matrix's double results and must stay as they
// are), with images cropped to the faulty pixel. Each was off by 11 to 250
// levels (of 255) in the pixel named.
std::vector<sampled_case> collinear_cases()
{
    return {
        // Spiral 630: p3 -> p0 runs back over p2 -> p3, both left of the
        // image, then on through p2; pixel (0, 5) was 0 for 0.27.
        {"overlap left of the image (spiral 630)",
         {{{4.2791569746804043, 6.0873875400871782},
           {2.9790697743753753, 7.6051378003830337},
           {-0.12298929873009001, 5.5468223826495091},
           {-1.5903719438792905, 5.3666339288065501}}},
         5,
         6},
        // Spiral 575: p3 -> p0 passes through p2 from far left; pixel
        // (3, 6) was full for 0.015.
        {"edge from the left through a vertex (spiral 575)",
         {{{7.7918628065299345, 3.8434768604768692},
           {5.7122643630362901, 7.9008834554897476},
           {3.8480931718822831, 6.0287602832480616},
           {-4.039449434103517, 10.399328977685059}}},
         5,
         7},
        // Spiral 1033: p3 -> p0 runs back over p0 -> p1 inside the image;
        // pixel (5, 22) was 0.082 for 0.125.
        {"collinear edges overlapping inside the image (spiral 1033)",
         {{{1.5701257776690198, 22.667259812484481},
           {5.2877153106984736, 22.807039834747442},
           {5.270514626631396, 23.131735261831608},
           {6.452379607330414, 22.850830791189971}}},
         7,
         23},
    };
}

// 1024 x 1024 samples: by sampling_bound, a pixel met by these four edges
// and no crossing is held to 12 / 1024 of a pixel (3 levels).
TEST(exact_coverage, collinear_overlapping_edges_agree_with_dense_supersampling)
{
    expect_agreement_with_supersampling(collinear_cases(), 1024);
}

// ---------------------------------------------------------------------------
// Buffers, limits and failures.

std::vector<double> fresh(const rings_d& rings, int w, int h, fill_rule rule)
{
    exact_coverage c;
    EXPECT_TRUE(packed(rings).compute(c, w, h, rule));
    return std::vector<double>(c.coverage(), c.coverage() + size_t(w) * h);
}

std::vector<double> result(const exact_coverage& c)
{
    return std::vector<double>(c.coverage(),
                               c.coverage() + size_t(c.width()) * c.height());
}

TEST(exact_coverage, reused_object_gives_what_a_fresh_one_gives)
{
    // Large then small then large again, both rules: nothing from an earlier
    // compute may show through.
    const rings_d big = {random_ring(31, 40, 40, 30, 0)};
    const rings_d small = {{{0.5, 0.5}, {3, 1}, {1, 2.5}}};
    exact_coverage c;
    ASSERT_TRUE(packed(big).compute(c, 40, 30, rule_non_zero));
    EXPECT_EQ(result(c), fresh(big, 40, 30, rule_non_zero));
    ASSERT_TRUE(packed(small).compute(c, 4, 3, rule_even_odd));
    EXPECT_EQ(result(c), fresh(small, 4, 3, rule_even_odd));
    ASSERT_TRUE(packed(small).compute(c, 40, 30, rule_non_zero));
    EXPECT_EQ(result(c), fresh(small, 40, 30, rule_non_zero));
    ASSERT_TRUE(packed(big).compute(c, 40, 30, rule_even_odd));
    EXPECT_EQ(result(c), fresh(big, 40, 30, rule_even_odd));
}

TEST(exact_coverage, rules_other_than_one_are_even_odd)
{
    const ring_d square = rectangle(0.5, 0.5, 2.5, 2.5);
    ring_d twice = square;
    twice.insert(twice.end(), square.begin(), square.end());
    for (fill_rule rule : {fill_rule(2), fill_rule(255)})
        EXPECT_EQ(fresh({twice}, 3, 3, rule), std::vector<double>(9, 0.0))
            << "rule " << int(rule);
}

TEST(exact_coverage, unusable_coordinates_draw_nothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const rings_d cases[] = {
        {rectangle(0, 0, 3, 2), {{0.5, 0.5}, {nan, 1}, {1, 1.5}}},
        {rectangle(0, 0, 3, 2), {{0.5, 0.5}, {2, -inf}, {1, 1.5}}},
        {{{0.5, 0.5}, {1e301, 1}, {1, 1.5}}},
    };
    exact_coverage c;
    for (const rings_d& rings : cases) {
        SCOPED_TRACE(to_code(rings));
        // Something drawn first, so stale cells would show.
        ASSERT_TRUE(packed({rectangle(0, 0, 3, 2)}).compute(c, 3, 2, rule_non_zero));
        ASSERT_TRUE(packed(rings).compute(c, 3, 2, rule_non_zero));
        EXPECT_EQ(result(c), std::vector<double>(6, 0.0));
    }
}

TEST(exact_coverage, far_vertices_still_fill_exactly)
{
    // A triangle with vertices 1e6 px away whose edges miss the image: every
    // pixel is inside.
    const rings_d rings = {{{-1e6, -1e6}, {1e6, -1e6}, {0, 1e6}}};
    EXPECT_EQ(fresh(rings, 3, 2, rule_even_odd), std::vector<double>(6, 1.0));
}

TEST(exact_coverage, empty_inputs)
{
    exact_coverage c;
    const rings_d nothing = {};
    ASSERT_TRUE(packed(nothing).compute(c, 3, 2, rule_non_zero));
    EXPECT_EQ(result(c), std::vector<double>(6, 0.0));
    const rings_d short_rings = {{{0.5, 0.5}}, {{0.5, 0.5}, {2.5, 1.5}}};
    ASSERT_TRUE(packed(short_rings).compute(c, 3, 2, rule_non_zero));
    EXPECT_EQ(result(c), std::vector<double>(6, 0.0));
    ASSERT_TRUE(packed({rectangle(0, 0, 3, 2)}).compute(c, 0, 5, rule_non_zero));
    EXPECT_EQ(c.width(), 0);
}

TEST(exact_coverage, allocation_failure_returns_false_then_recovers)
{
    const rings_d rings = {random_ring(41, 30, 12, 9, 0)};
    const std::vector<double> expected = fresh(rings, 12, 9, rule_non_zero);
    for (int64_t k = 1;; ++k) {
        exact_coverage c; // fresh, so every allocation happens again
        alloc_fault_arm(k);
        const bool ok = packed(rings).compute(c, 12, 9, rule_non_zero);
        const bool fired = alloc_fault_fired();
        alloc_fault_disarm();
        if (!fired) {
            EXPECT_TRUE(ok);
            EXPECT_GT(k, 3) << "compute should allocate several buffers";
            break;
        }
        EXPECT_FALSE(ok) << "allocation " << k << " refused";
        ASSERT_TRUE(packed(rings).compute(c, 12, 9, rule_non_zero));
        EXPECT_EQ(result(c), expected) << "after allocation " << k << " was refused";
    }
}

} // namespace
