// One pixel's exact coverage: a pixel of two chords (outline pieces from
// side to side) is computed in closed form, any other by slabs. The closed
// form must give what the slabs give for the same lines: the same two chords
// plus a piece along the top and its way back (which change no winding but
// send the pixel down the slabs).
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "fillers/accumulation/pixel_coverage.h"

namespace {

// The point at share s of the way round the square's side, clockwise from
// its top left corner (s in [0, 4)).
void side_point(float s, float& x, float& y)
{
    if (s < 1) {
        x = s, y = 0;
    } else if (s < 2) {
        x = 1, y = s - 1;
    } else if (s < 3) {
        x = 3 - s, y = 1;
    } else {
        x = 0, y = 4 - s;
    }
}

// The left side's winding integrated over the pixel's height, when it is
// top just below the top and each piece starting on x = 0 steps it down by
// one there and each one ending there up by one.
double left_area_of(const pixel_piece* pieces, int32_t count, int32_t top)
{
    double area = top;
    for (int32_t i = 0; i < count; ++i) {
        if (pieces[i].x0 == 0.0f) area -= 1.0 - pieces[i].y0;
        if (pieces[i].x1 == 0.0f) area += 1.0 - pieces[i].y1;
    }
    return area;
}

} // namespace

TEST(pixel_coverage, two_chords_in_closed_form_as_by_slabs)
{
    std::mt19937 random(20261218);
    std::uniform_real_distribution<float> anywhere(0.0f, 4.0f);
    // Corners and shared ends come up often: a quarter of the ends snap to
    // a corner, and a quarter of the second chords start where the first ends.
    std::uniform_int_distribution<int> quarter(0, 3), corner(0, 3), top(-3, 3);
    for (int trial = 0; trial < 20000; ++trial) {
        float s[4];
        for (float& v : s) v = quarter(random) == 0 ? float(corner(random)) : anywhere(random);
        if (quarter(random) == 0) s[2] = s[1];
        pixel_piece p = {0, 0, 0, 0, 1}, q = {0, 0, 0, 0, 2};
        side_point(s[0], p.x0, p.y0);
        side_point(s[1], p.x1, p.y1);
        side_point(s[2], q.x0, q.y0);
        side_point(s[3], q.x1, q.y1);
        const int32_t w = top(random);
        for (bool even_odd : {false, true}) {
            pixel_piece two[2] = {p, q};
            pixel_piece four[4] = {p, q, {0.25f, 0, 0.75f, 0, 3}, {0.75f, 0, 0.25f, 0, 3}};
            const double left_area = left_area_of(two, 2, w);
            ASSERT_DOUBLE_EQ(left_area, left_area_of(four, 4, w));
            pixel_coverage exact;
            const double closed = exact.compute(two, 2, left_area, even_odd);
            const double slabs = exact.compute(four, 4, left_area, even_odd);
            ASSERT_NEAR(closed, slabs, 1e-9)
                << "p (" << p.x0 << ", " << p.y0 << ") to (" << p.x1 << ", " << p.y1
                << "), q (" << q.x0 << ", " << q.y0 << ") to (" << q.x1 << ", " << q.y1
                << "), top winding " << w << (even_odd ? ", even-odd" : ", non-zero");
        }
    }
}
