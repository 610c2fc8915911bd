// Every filler on small shapes with exactly known areas: square, pentagram
// under both rules, transformed, clipped by every side of the image. Each
// filler's image is also held against the exact coverage pixel by pixel, so
// a shift, mirror or lost edge shows even where the area would still add up.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "peer_rig.h"

namespace {

typedef std::vector<std::vector<point_f>> contour_list;

contour_list rectangle(float x0, float y0, float x1, float y1)
{
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

// Five points on a circle, joined every second one: the centre pentagon is
// wound twice.
contour_list pentagram(float cx, float cy, float radius)
{
    std::vector<point_f> ring;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        ring.push_back(
            {float(cx + radius * std::cos(a)), float(cy + radius * std::sin(a))});
    }
    return {ring};
}

const double deg = M_PI / 180;
// Star outline: ten triangles from the centre to the tips and notches.
const double star_outline =
    5 * std::sin(36 * deg) * std::cos(72 * deg) / std::cos(36 * deg);
// Centre pentagon of circumradius cos 72 / cos 36.
const double star_centre =
    2.5 * std::sin(72 * deg) * std::pow(std::cos(72 * deg) / std::cos(36 * deg), 2);

struct shape_case
{
    const char* name;
    contour_list contours;
    fill_rule rule;
    matrix_f matrix;
    double area; // exact covered area inside the 640 x 480 image [pixels^2]
    bool crosses_itself = false; // edges cross inside pixels
};

struct polygon_record
{
    explicit polygon_record(const contour_list& c) : contours(c)
    {
        for (const auto& ring : contours) {
            starts.push_back(ring.data());
            counts.push_back(int32_t(ring.size()));
        }
        polygon = {starts.data(), counts.data(), int32_t(contours.size())};
    }
    contour_list contours;
    std::vector<const point_f*> starts;
    std::vector<int32_t> counts;
    polygon_f polygon;
};

const double r80 = 80.0 * 80.0;
const float c30 = float(std::cos(30 * deg)), s30 = float(std::sin(30 * deg));

const shape_case shape_cases[] = {
    {"square", rectangle(20.25f, 10.5f, 60.75f, 50.5f), rule_even_odd, matrix_f(),
     40.5 * 40},
    {"pentagram even-odd", pentagram(120, 100, 80), rule_even_odd, matrix_f(),
     r80*(star_outline - star_centre), true},
    {"pentagram non-zero", pentagram(120, 100, 80), rule_non_zero, matrix_f(),
     r80* star_outline, true},
    {"rule byte 7 fills even-odd", pentagram(120, 100, 80), fill_rule(7), matrix_f(),
     r80*(star_outline - star_centre), true},
    {"pentagram turned 30 degrees, scaled 1.5, moved", pentagram(0, 0, 80), rule_non_zero,
     make_matrix(1.5f * c30, 1.5f * s30, -1.5f * s30, 1.5f * c30, 300.5f, 240.25f),
     r80 * 2.25 * star_outline, true},
    {"square with a hole wound the other way",
     {{{100, 100}, {200, 100}, {200, 200}, {100, 200}},
      {{130, 130}, {130, 170}, {170, 170}, {170, 130}}},
     rule_non_zero,
     matrix_f(),
     100 * 100 - 40 * 40},
    {"empty contour between two squares",
     {{{10, 10}, {20, 10}, {20, 20}, {10, 20}},
      {},
      {{30, 10}, {40, 10}, {40, 20}, {30, 20}}},
     rule_non_zero,
     matrix_f(),
     200},
    {"square over the top-left corner", rectangle(-20.5f, -10.5f, 30.25f, 20.75f),
     rule_non_zero, matrix_f(), 30.25 * 20.75},
    {"square over the bottom-right corner", rectangle(600.5f, 450.25f, 700, 500),
     rule_non_zero, matrix_f(), 39.5 * 29.75},
    // The edge from (21, -10) to (20, -30) ends above the image; carried on
    // down it would meet the first row left of the square.
    {"edge wholly above the image",
     {{{40, 40}, {40, -10}, {21, -10}, {20, -30}, {60, -30}, {60, 40}}},
     rule_non_zero,
     matrix_f(),
     20 * 40},
    {"square wholly left and above", rectangle(-100, -100, -50, -50), rule_non_zero,
     matrix_f(), 0},
    {"square wholly right and below", rectangle(700, 500, 800, 600), rule_even_odd,
     matrix_f(), 0},
    {"singular matrix", rectangle(20, 20, 60, 60), rule_non_zero,
     make_matrix(0, 0, 0, 0, 10, 10), 0},
};

// Largest error each filler measured on the pentagrams (peer filler tests,
// 2026-12-15): the pixels where the outline crosses itself, and the tips.
// Fillers that apply the rule to a pixel's summed winding miss a crossing
// pixel by up to 69 levels (stb_truetype, summing with a clamp, by 44);
// Cairo by 16; libart misses the pixels that hold a tip or a notch by up to
// 43; the exact filler, and the accumulation filler with exact crossings,
// only round.
struct crossing_bound
{
    const char* key;
    double max_abs_error; // [levels]
    int64_t pixels_off_16;
};

const crossing_bound crossing_bounds[] = {
    {"agg", 68.9, 4}, {"agg-clip", 68.9, 4}, {"cairo", 16.1, 1},
    {"qt", 68.9, 4},  {"freetype", 68.9, 4}, {"libart", 42.9, 7},
    {"stb", 43.9, 4}, {"accum", 68.9, 4},    {"accum-exact", 0.5, 0},
    {"exact", 0.5, 0},
};

const crossing_bound* find_bound(const char* key)
{
    for (const crossing_bound& b : crossing_bounds)
        if (std::strcmp(b.key, key) == 0) return &b;
    return nullptr;
}

class peer_shape_test : public ::testing::Test
{
protected:
    peer_rig rig;
};

TEST_F(peer_shape_test, every_filler_covers_the_exact_area_pixel_by_pixel)
{
    ASSERT_TRUE(rig.ready());
    for (const shape_case& c : shape_cases) {
        const polygon_record record(c.contours);
        for (int32_t f = 0; f < rig.count(); ++f) {
            if (!rig.draws(f, c.rule)) continue;
            SCOPED_TRACE(std::string(c.name) + " / " + rig.name(f));
            const accuracy_figures a = rig.measure(f, record.polygon, c.rule, c.matrix);
            // Exact-area coverage rounded to 1/255 per edge pixel stays well
            // inside 0.2 %; half a pixel more absorbs tiny shapes.
            EXPECT_NEAR(rig.image.area(), c.area, c.area * 0.002 + 0.5);
            if (c.crosses_itself) {
                const crossing_bound* b = find_bound(rig.key(f));
                ASSERT_NE(b, nullptr) << "no measured bound for this filler";
                EXPECT_LE(a.max_abs_error, b->max_abs_error + 2.0);
                EXPECT_LE(a.pixels_off_16, b->pixels_off_16 + 1);
            } else {
                // Every pixel an exact area rounded or floored to 8 bits.
                EXPECT_LE(a.max_abs_error, 1.0);
            }
            EXPECT_EQ(rig.image.changed_guard(), -1);
        }
    }
}

TEST_F(peer_shape_test, paint_lands_opaque_in_blue_green_red_alpha_order)
{
    ASSERT_TRUE(rig.ready());
    const polygon_record square(rectangle(10, 10, 20, 20));
    for (int32_t f = 0; f < rig.count(); ++f) {
        SCOPED_TRACE(rig.name(f));
        // Alpha 0 in the word: every filler draws its paints opaque.
        rig.draw(f, square.polygon, rule_non_zero, matrix_f(), 0x00336699u);
        const uint8_t* p = rig.image.pixel(15, 15);
        EXPECT_EQ(p[0], 0x99);
        EXPECT_EQ(p[1], 0x66);
        EXPECT_EQ(p[2], 0x33);
        EXPECT_EQ(p[3], 0xff);
        const uint8_t* outside = rig.image.pixel(25, 15);
        EXPECT_EQ(outside[0], 0xff);
    }
}

TEST_F(peer_shape_test, a_fill_leaves_nothing_behind_for_the_next)
{
    ASSERT_TRUE(rig.ready());
    const polygon_record big(pentagram(300, 240, 200));
    const polygon_record square(rectangle(20.25f, 10.5f, 60.75f, 50.5f));
    const matrix_f singular = make_matrix(0, 0, 0, 0, 0, 0);
    for (int32_t f = 0; f < rig.count(); ++f) {
        SCOPED_TRACE(rig.name(f));
        // Each rule the filler draws, the other where it has only one.
        const fill_rule first_rule =
            rig.draws(f, rule_even_odd) ? rule_even_odd : rule_non_zero;
        const fill_rule then_rule =
            rig.draws(f, rule_non_zero) ? rule_non_zero : rule_even_odd;
        const std::vector<uint8_t> first =
            rig.draw(f, square.polygon, first_rule, matrix_f());
        EXPECT_FALSE(rig.image.blank());
        rig.draw(f, big.polygon, then_rule, make_matrix(1, 0, 0, 1, 3, 3));
        rig.draw(f, square.polygon, then_rule, singular);
        EXPECT_EQ(rig.draw(f, square.polygon, first_rule, matrix_f()), first);
    }
}

// Asked for a rule its descriptor leaves out, a filler draws nothing rather
// than fill by the other rule.
TEST_F(peer_shape_test, a_rule_the_filler_lacks_draws_nothing)
{
    ASSERT_TRUE(rig.ready());
    const polygon_record star(pentagram(120, 100, 80));
    for (int32_t f = 0; f < rig.count(); ++f) {
        for (fill_rule rule :
             {fill_rule(rule_even_odd), fill_rule(rule_non_zero), fill_rule(7)}) {
            if (rig.draws(f, rule)) continue;
            SCOPED_TRACE(std::string(rig.name(f)) + " / rule byte " +
                         std::to_string(rule));
            rig.draw(f, star.polygon, rule, matrix_f());
            EXPECT_TRUE(rig.image.blank());
            EXPECT_EQ(rig.image.changed_guard(), -1);
        }
    }
}

} // namespace
