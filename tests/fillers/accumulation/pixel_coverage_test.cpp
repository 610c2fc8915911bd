// One pixel's exact coverage: a pixel of a few chords only (outline pieces
// from side to side) is computed in closed form, any other by slabs. The
// closed form must give what the slabs give for the same lines: the same
// chords plus a piece along the top and its way back (which change no
// winding but send the pixel down the slabs).
#include <algorithm>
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

TEST(pixel_coverage, a_few_chords_in_closed_form_as_by_slabs)
{
    std::mt19937 random(20261218);
    std::uniform_real_distribution<float> anywhere(0.0f, 4.0f);
    // Corners and shared ends come up often: a quarter of the ends snap to
    // a corner, and a quarter of the chords start where the last one ends.
    std::uniform_int_distribution<int> quarter(0, 3), corner(0, 3), top(-3, 3), chords(2, 7);
    for (int trial = 0; trial < 20000; ++trial) {
        // Up to one more than the closed form takes.
        const int32_t n = chords(random);
        pixel_piece pieces[9];
        std::string where;
        for (int32_t c = 0; c < n; ++c) {
            float s[2];
            for (float& v : s) v = quarter(random) == 0 ? float(corner(random)) : anywhere(random);
            pixel_piece& p = pieces[c];
            p.chain = uint32_t(c + 1);
            side_point(s[0], p.x0, p.y0);
            side_point(s[1], p.x1, p.y1);
            if (c > 0 && quarter(random) == 0) {
                p.x0 = pieces[c - 1].x1;
                p.y0 = pieces[c - 1].y1;
            }
            where += "(" + std::to_string(p.x0) + ", " + std::to_string(p.y0) + ") to (" +
                     std::to_string(p.x1) + ", " + std::to_string(p.y1) + "); ";
        }
        pieces[n] = {0.25f, 0, 0.75f, 0, uint32_t(n + 1)};
        pieces[n + 1] = {0.75f, 0, 0.25f, 0, uint32_t(n + 1)};
        const int32_t w = top(random);
        for (bool even_odd : {false, true}) {
            const double left_area = left_area_of(pieces, n, w);
            ASSERT_DOUBLE_EQ(left_area, left_area_of(pieces, n + 2, w));
            pixel_piece chords_only[9], with_flat[9];
            std::copy(pieces, pieces + n + 2, chords_only);
            std::copy(pieces, pieces + n + 2, with_flat);
            pixel_coverage exact;
            const double closed = exact.compute(chords_only, n, left_area, even_odd);
            const double slabs = exact.compute(with_flat, n + 2, left_area, even_odd);
            ASSERT_NEAR(closed, slabs, 1e-9)
                << where << "top winding " << w << (even_odd ? ", even-odd" : ", non-zero");
        }
    }
}
