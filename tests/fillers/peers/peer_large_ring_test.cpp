// Rings with more points than one FreeType outline can hold, which the
// FreeType filler draws band by band: every filler against the exact
// coverage, under each rule it draws, with the ring's first point in the
// middle of a band, a second contour beside it, and parts above and below
// the image.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "fillers/freetype/freetype_filler.h"
#include "peer_rig.h"

namespace {

// A looping star (hypotrochoid) that crosses itself, so the two rules
// differ; its first point sits at the parameter start, mid-height.
std::vector<point_f> looping_star(int32_t points, float cx, float cy, float size)
{
    std::vector<point_f> ring;
    for (int32_t i = 0; i < points; ++i) {
        const double t = 6 * M_PI * i / points + 0.3;
        ring.push_back({float(cx + size * (2 * std::cos(t) + 5 * std::cos(2 * t / 3))),
                        float(cy + size * (2 * std::sin(t) - 5 * std::sin(2 * t / 3)))});
    }
    return ring;
}

struct ring_case
{
    const char* name;
    int32_t points;
    float cx, cy, size;
};

// Ring centres and sizes in image pixels; the image is 640 x 480.
const ring_case ring_cases[] = {
    {"40000 points", 40000, 320, 240, 30},
    // Points crowd where the loops turn: some first bands overflow and split.
    {"150000 points", 150000, 320, 240, 33},
    {"reaching above and below the image", 80000, 300, 240, 60},
};

TEST(peer_large_ring_test, every_filler_stays_exact_beyond_one_outline)
{
    peer_rig rig;
    ASSERT_TRUE(rig.ready());
    for (const ring_case& c : ring_cases) {
        ASSERT_GT(c.points, freetype_filler::outline_limit);
        const std::vector<point_f> ring = looping_star(c.points, c.cx, c.cy, c.size);
        const point_f square[4] = {{20, 30}, {60, 30}, {60, 70}, {20, 70}};
        const point_f* starts[2] = {ring.data(), square};
        const int32_t counts[2] = {c.points, 4};
        const polygon_f polygon = {starts, counts, 2};
        for (fill_rule rule : {rule_even_odd, rule_non_zero}) {
            for (int32_t f = 0; f < rig.count(); ++f) {
                if (!rig.draws(f, rule)) continue;
                SCOPED_TRACE(std::string(c.name) +
                             (rule ? " non-zero / " : " even-odd / ") + rig.name(f));
                const accuracy_figures d = rig.measure(f, polygon, rule, matrix_f());
                EXPECT_LT(std::fabs(d.area_error_pct), 0.05);
                // A band seam or a lost chain shows as a line of pixels far
                // off; the loops' own crossings account for at most 6
                // (measured 2026-12-15 with every filler of the table).
                EXPECT_LE(d.pixels_off_16, 10);
                EXPECT_EQ(rig.image.changed_guard(), -1);
            }
        }
    }
}

// A ring that saws up and down 50000 times on its way right, a tenth of the
// teeth in each of the rows 200 to 209, then comes back along y = 300: its
// points crowd into ten rows, so the first bands overflow and are cut again,
// down to bands of a row or two. Every filler covers the ring's exact
// (shoelace) area and the exact coverage but for a few pixels.
TEST(peer_large_ring_test, points_crowded_into_few_rows_are_cut_again)
{
    peer_rig rig;
    ASSERT_TRUE(rig.ready());
    std::vector<point_f> ring;
    const int32_t teeth = 25000;
    for (int32_t i = 0; i < teeth; ++i) {
        const float x = 20 + 580.0f * float(i) / teeth;
        const float row = float(200 + 10 * i / teeth);
        ring.push_back({x, row + 0.2f});
        ring.push_back({x + 0.5f * 580.0f / teeth, row + 0.8f});
    }
    for (int32_t i = 0; i <= 200; ++i)
        ring.push_back({600 - 580.0f * float(i) / 200, i % 2 ? 300.25f : 300});
    ASSERT_GT(int32_t(ring.size()), freetype_filler::outline_limit);
    double twice_area = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const point_f& a = ring[i];
        const point_f& b = ring[(i + 1) % ring.size()];
        twice_area += double(a.x) * b.y - double(b.x) * a.y;
    }
    const point_f* starts[1] = {ring.data()};
    const int32_t counts[1] = {int32_t(ring.size())};
    const polygon_f polygon = {starts, counts, 1};
    for (int32_t f = 0; f < rig.count(); ++f) {
        SCOPED_TRACE(rig.name(f));
        const accuracy_figures d = rig.measure(f, polygon, rule_non_zero, matrix_f());
        // About 1/255 per outline pixel of rounding, as for the other fillers.
        EXPECT_NEAR(rig.image.area(), std::fabs(twice_area) / 2, 10.0);
        EXPECT_LE(d.pixels_off_16, 10);
        EXPECT_EQ(rig.image.changed_guard(), -1);
    }
}

} // namespace
