// freetype_bands on hand-made rings: the points and contours each band gets,
// and, the property that makes bands exact, the same winding number as the
// whole polygon at every sample point inside each band's rows and left of
// the closure line.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fillers/freetype/freetype_bands.h"

namespace {

typedef std::vector<std::vector<FT_Vector>> ring_list;

// Points in pixels, stored in 26.6.
FT_Vector at(double x, double y)
{
    return {FT_Pos(std::lround(x * 64)), FT_Pos(std::lround(y * 64))};
}

// Winding number of the closed rings of points[0..] ending at ends[], around
// (x, y) in 26.6; sample points never lie on an edge here.
int winding(const FT_Vector* points, const int32_t* ends, int32_t contours, double x,
            double y)
{
    int w = 0;
    int32_t start = 0;
    for (int32_t c = 0; c < contours; ++c) {
        const int32_t stop = ends[c] + 1;
        for (int32_t i = start; i < stop; ++i) {
            const FT_Vector& a = points[i];
            const FT_Vector& b = points[i + 1 == stop ? start : i + 1];
            const double side =
                double(b.x - a.x) * (y - a.y) - (x - a.x) * double(b.y - a.y);
            if (a.y <= y && b.y > y && side > 0) ++w;
            if (a.y > y && b.y <= y && side < 0) --w;
        }
        start = stop;
    }
    return w;
}

struct flat_polygon
{
    explicit flat_polygon(const ring_list& rings)
    {
        for (const auto& r : rings) {
            points.insert(points.end(), r.begin(), r.end());
            ends.push_back(int32_t(points.size()) - 1);
        }
    }
    std::vector<FT_Vector> points;
    std::vector<int32_t> ends;
};

struct band_count_pair
{
    int32_t points, contours;
};

struct band_case
{
    const char* name;
    ring_list rings;
    int32_t first_row, last_row, band_rows;
    std::vector<band_count_pair> expected; // per band; empty: not checked
};

const FT_Pos closure_x = 40 * 64; // right of every ring here

// A looping star (hypotrochoid) that crosses itself, so windings reach 2.
std::vector<FT_Vector> looping_star(int points, double cx, double cy, double size)
{
    std::vector<FT_Vector> ring;
    for (int i = 0; i < points; ++i) {
        const double t = 6 * M_PI * i / points + 0.3;
        ring.push_back(at(cx + size * (2 * std::cos(t) + 5 * std::cos(2 * t / 3)),
                          cy + size * (2 * std::sin(t) - 5 * std::sin(2 * t / 3))));
    }
    return ring;
}

const band_case band_cases[] = {
    // Bands [0, 2), [2, 4), [4, 6). The bottom edge (y = 1) and top edge
    // (y = 5) stay in their bands; the sides reach all three. Band 0 gets
    // the chain bottom + right side closed by 2 points, and the left side
    // closed by 2; band 1 each side alone; band 2 one chain, right side, top
    // and left side.
    {"square crossing two band lines",
     {{at(1, 1), at(10, 1), at(10, 5), at(1, 5)}},
     0,
     6,
     2,
     {{5 + 4, 2}, {4 + 4, 2}, {4 + 2, 1}}},
    // Horizontal edges on band lines go nowhere, vertical ones from line to
    // line only to the band between: band 1 gets the two sides, each closed.
    {"square with its corners on band lines",
     {{at(1, 2), at(10, 2), at(10, 4), at(1, 4)}},
     0,
     6,
     2,
     {{0, 0}, {8, 2}, {0, 0}}},
    // A triangle with its lowest point on the line between bands 0 and 1
    // belongs to band 1 alone, whole.
    {"triangle resting on a band line",
     {{at(3, 2), at(9, 3.5f), at(2, 3.25f)}},
     0,
     6,
     2,
     {{0, 0}, {3, 1}, {0, 0}}},
    {"ring wholly in one band, no closure",
     {{at(2.5, 4.25), at(12, 4.5), at(7, 5.75)}},
     0,
     6,
     2,
     {{0, 0}, {0, 0}, {3, 1}}},
    // The last band is one row; rows below first_row and above last_row are
    // left out, and so are edges wholly there.
    {"ring reaching beyond the rows, last band short",
     {{at(5, -3.5), at(20, 1.5), at(8, 9.5)}, {at(1, 30), at(3, 30), at(2, 31)}},
     1,
     6,
     2,
     {}},
    {"square with a hole wound the other way",
     {{at(1, 1), at(30, 1), at(30, 20), at(1, 20)},
      {at(5, 5), at(5, 15), at(25, 15), at(25, 5)}},
     0,
     21,
     4,
     {}},
    {"looping star over many bands", {looping_star(500, 20, 16, 1.8)}, 2, 30, 3, {}},
    {"no rings", {}, 0, 10, 3, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
};

// One cutter for every case: a build keeps nothing of the one before.
TEST(freetype_bands, every_band_has_the_polygons_winding_in_its_rows)
{
    freetype_bands cutter;
    for (const band_case& c : band_cases) {
        SCOPED_TRACE(c.name);
        const flat_polygon polygon(c.rings);
        ASSERT_TRUE(cutter.build(polygon.points.data(), polygon.ends.data(),
                                 int32_t(polygon.ends.size()), c.first_row, c.last_row,
                                 c.band_rows, closure_x));
        const int32_t expected_bands =
            (c.last_row - c.first_row + c.band_rows - 1) / c.band_rows;
        ASSERT_EQ(cutter.band_count(), expected_bands);
        int32_t row = c.first_row;
        int nonzero_samples = 0;
        for (int32_t i = 0; i < cutter.band_count(); ++i) {
            SCOPED_TRACE("band " + std::to_string(i));
            const freetype_bands::band b = cutter.get(i);
            EXPECT_EQ(b.row_begin, row);
            EXPECT_EQ(b.row_end, std::min(row + c.band_rows, c.last_row));
            row = b.row_end;
            if (!c.expected.empty()) {
                EXPECT_EQ(b.point_count, c.expected[size_t(i)].points);
                EXPECT_EQ(b.contour_count, c.expected[size_t(i)].contours);
            }
            if (b.contour_count > 0) {
                EXPECT_EQ(b.contour_ends[b.contour_count - 1], b.point_count - 1);
            }
            // Samples off the 1/64 grid, so never on an edge.
            for (double y = b.row_begin + 0.013; y < b.row_end; y += 0.25)
                for (double x = -2.007; x < 40; x += 0.5) {
                    const double sx = x * 64, sy = y * 64;
                    const int whole = winding(polygon.points.data(), polygon.ends.data(),
                                              int32_t(polygon.ends.size()), sx, sy);
                    const int band =
                        winding(b.points, b.contour_ends, b.contour_count, sx, sy);
                    ASSERT_EQ(band, whole) << "at (" << x << ", " << y << ")";
                    nonzero_samples += whole != 0;
                }
        }
        EXPECT_EQ(row, c.last_row);
        EXPECT_EQ(nonzero_samples > 0, !c.rings.empty());
    }
}

TEST(freetype_bands, no_bands_without_rows)
{
    freetype_bands cutter;
    const FT_Vector square[4] = {at(1, 1), at(9, 1), at(9, 9), at(1, 9)};
    const int32_t end = 3;
    EXPECT_FALSE(cutter.build(square, &end, 1, 5, 5, 2, closure_x));
    EXPECT_EQ(cutter.band_count(), 0);
    EXPECT_FALSE(cutter.build(square, &end, 1, 0, 10, 0, closure_x));
    EXPECT_EQ(cutter.band_count(), 0);
}

} // namespace
