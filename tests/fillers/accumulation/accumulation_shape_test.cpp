// Small shapes whose coverage is worked out by hand: axis-aligned
// rectangles at fractional offsets, alone, doubled, cancelled, moved and
// scaled by the matrix, on every path. Each pixel must sit within half a
// level of the exact coverage (rounded to nearest, no bias), plus a sliver
// for the filler's fixed point (positions in 1/32768 pixel). The paint is
// blended as dst + (paint - dst) * coverage, rounded, alpha painted as 255.
#include <cctype>
#include <cmath>
#include <iterator>
#include <tuple>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "integrated_winding.h"

namespace {

// An axis-aligned rectangle, winding +1 or -1 (reversed).
struct box
{
    float x0, y0, x1, y1;
    int winding;
};

struct box_case
{
    const char* name;
    std::vector<box> boxes;
    fill_rule rule;
    matrix_f matrix;
};

ring_f ring_of(const box& b)
{
    ring_f r = rectangle(b.x0, b.y0, b.x1, b.y1);
    if (b.winding < 0) r = {r[0], r[3], r[2], r[1]};
    return r;
}

// Exact coverage of pixel (x, y): each box mapped by an axis-aligned m.
double hand_coverage(const box_case& c, int x, int y)
{
    double a = 0;
    for (const box& b : c.boxes) {
        const double u0 = c.matrix.sx * b.x0 + c.matrix.tx,
                     u1 = c.matrix.sx * b.x1 + c.matrix.tx;
        const double v0 = c.matrix.sy * b.y0 + c.matrix.ty,
                     v1 = c.matrix.sy * b.y1 + c.matrix.ty;
        const double w = std::fmax(0.0, std::fmin(std::fmax(u0, u1), x + 1.0) -
                                            std::fmax(std::fmin(u0, u1), double(x)));
        const double h = std::fmax(0.0, std::fmin(std::fmax(v0, v1), y + 1.0) -
                                            std::fmax(std::fmin(v0, v1), double(y)));
        a += b.winding * w * h;
    }
    return rule_coverage(a, c.rule);
}

const matrix_f identity;

const box_case box_cases[] = {
    {"quarter offsets", {{2.25f, 3.5f, 7.75f, 6.25f, 1}}, rule_non_zero, identity},
    {"quarter offsets reversed",
     {{2.25f, 3.5f, 7.75f, 6.25f, -1}},
     rule_non_zero,
     identity},
    {"quarter offsets even-odd",
     {{2.25f, 3.5f, 7.75f, 6.25f, 1}},
     rule_even_odd,
     identity},
    {"thin sliver", {{3.45f, 1.3f, 3.55f, 8.7f, 1}}, rule_non_zero, identity},
    {"inside one pixel", {{4.2f, 4.3f, 4.7f, 4.9f, -1}}, rule_even_odd, identity},
    {"on pixel lines", {{2, 2, 6, 5, 1}}, rule_non_zero, identity},
    {"thirds",
     {{1.0f / 3, 2.0f / 3, 9.0f + 1.0f / 3, 7.0f + 2.0f / 3, 1}},
     rule_non_zero,
     identity},
    {"left of the image", {{-3.3f, 2.6f, 4.4f, 5.1f, 1}}, rule_non_zero, identity},
    {"beyond right and bottom", {{10.6f, 7.2f, 40, 30, 1}}, rule_even_odd, identity},
    {"above the image", {{3.5f, -20, 6.25f, 2.75f, -1}}, rule_non_zero, identity},
    {"doubled, non-zero",
     {{2.25f, 3.5f, 7.75f, 6.25f, 1}, {2.25f, 3.5f, 7.75f, 6.25f, 1}},
     rule_non_zero,
     identity},
    {"doubled, even-odd",
     {{2.25f, 3.5f, 7.75f, 6.25f, 1}, {2.25f, 3.5f, 7.75f, 6.25f, 1}},
     rule_even_odd,
     identity},
    {"overlapping, even-odd",
     {{1.5f, 1.5f, 6.5f, 6.5f, 1}, {4.25f, 3.75f, 9.75f, 8.25f, 1}},
     rule_even_odd,
     identity},
    {"cancelled by its reverse",
     {{1.5f, 1.5f, 6.5f, 6.5f, 1}, {1.5f, 1.5f, 6.5f, 6.5f, -1}},
     rule_non_zero,
     identity},
    {"hole by opposite winding",
     {{1.5f, 1.5f, 10.5f, 8.5f, 1}, {3.25f, 3.75f, 6.75f, 5.25f, -1}},
     rule_non_zero,
     identity},
    {"moved by the matrix",
     {{0, 0, 3, 3, 1}},
     rule_non_zero,
     make_matrix(1, 0, 0, 1, 1.3f, 2.7f)},
    {"scaled by the matrix",
     {{1, 1, 2, 2, 1}},
     rule_even_odd,
     make_matrix(2.5f, 0, 0, 2.5f, 0, 0)},
    {"mirrored by the matrix",
     {{1, 1, 4.5f, 3, 1}},
     rule_non_zero,
     make_matrix(-1, 0, 0, 1, 11.25f, 0.5f)},
};

class box_test : public ::testing::TestWithParam<std::tuple<int, instruction_set>>
{};

TEST_P(box_test, every_pixel_within_half_a_level)
{
    const box_case& c = box_cases[std::get<0>(GetParam())];
    const instruction_set path = std::get<1>(GetParam());
    rings_f rings;
    for (const box& b : c.boxes) rings.push_back(ring_of(b));
    canary_image image(12, 10);
    fill_once(image, rings, c.rule, c.matrix, path);
    EXPECT_EQ(image.changed_canary(), -1);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double exact = 255 * hand_coverage(c, x, y);
            ASSERT_LE(std::fabs(image.coverage(x, y) - exact), 0.5 + slack)
                << c.name << " on the " << path_name(path) << " path, pixel (" << x
                << ", " << y << "): exact " << exact << "\n"
                << as_code(rings, c.matrix);
        }
}

std::string box_case_name(const ::testing::TestParamInfo<box_test::ParamType>& info)
{
    std::string n = box_cases[std::get<0>(info.param)].name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n + "_" + path_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(boxes, box_test,
                         ::testing::Combine(::testing::Range(0,
                                                             int(std::size(box_cases))),
                                            ::testing::ValuesIn(available_paths())),
                         box_case_name);

// A coloured paint over a coloured, half-transparent background: the
// rectangle's side columns are covered 0.75, coverage 191, the middle 255.
TEST(accumulation_blend, paint_is_mixed_per_channel_and_made_opaque)
{
    const uint32_t background =
        0x80f01e80u; // memory order B, G, R, A = 0x80, 0x1e, 0xf0, 0x80
    const argb_color paint = 0x335ac80au; // alpha 0x33 is ignored
    const uint8_t paint_bgr[3] = {0x0a, 0xc8, 0x5a};
    for (instruction_set path : available_paths()) {
        canary_image image(8, 4, 12, background);
        fill_once(image, {rectangle(2.25f, 1, 5.75f, 3)}, rule_non_zero, matrix_f(), path,
                  paint);
        EXPECT_EQ(image.changed_canary(), -1);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const int c = (y < 1 || y >= 3 || x < 2 || x > 5) ? 0
                              : (x == 2 || x == 5)                ? 191
                                                                  : 255;
                for (int ch = 0; ch < 4; ++ch) {
                    const int dst = int(background >> (8 * ch) & 255);
                    const int src = ch < 3 ? paint_bgr[ch] : 255;
                    const int expected = int(std::lround(dst + (src - dst) * c / 255.0));
                    ASSERT_EQ(int(image.pixel(x, y)[ch]), expected)
                        << path_name(path) << " path, pixel (" << x << ", " << y
                        << ") channel " << ch;
                }
            }
    }
}

// Windings that wrap the 32-bit cells: a square traced 2^16 times sums to
// 2^31 inside, whose absolute value does not fit a signed lane; one turn
// fewer and one more sit on either side of it. Non-zero covers the square
// fully on every path, even-odd only for an odd number of turns.
TEST(accumulation_windings, turns_that_wrap_the_cells_keep_their_rule)
{
    for (int turns : {65535, 65536, 65537}) {
        ring_f ring;
        for (int t = 0; t < turns; ++t) {
            const ring_f square = rectangle(2, 2, 6, 5);
            ring.insert(ring.end(), square.begin(), square.end());
        }
        for (fill_rule rule : {rule_non_zero, rule_even_odd})
            for (instruction_set path : available_paths()) {
                canary_image image(8, 8);
                fill_once(image, {ring}, rule, matrix_f(), path);
                EXPECT_EQ(image.changed_canary(), -1);
                const int inside = rule == rule_non_zero || turns % 2 == 1 ? 255 : 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) {
                        const bool in = x >= 2 && x < 6 && y >= 2 && y < 5;
                        ASSERT_EQ(image.coverage(x, y), in ? inside : 0)
                            << turns << " turns, rule " << int(rule) << ", "
                            << path_name(path) << " path, pixel (" << x << ", " << y
                            << ")";
                    }
            }
    }
}

} // namespace
