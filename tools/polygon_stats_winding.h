// Area of a ring by winding depth, from a finely sampled scanline sweep.
//
// Rows are sampled at the centres of horizontal strips 1/rows_per_pixel px
// high, aligned to whole pixels; on each row the x-intersections of the
// edges are exact (double) and so are the interval lengths along x, so only
// y is sampled. An edge meets a row at height y when min(y0, y1) <= y <
// max(y0, y1); horizontal edges meet none.
//
// Sign: an edge running up the screen (y decreasing) adds +1 to the winding
// number of points to its right, so a ring with a positive shoelace sum
// (clockwise on screen, y down) has winding +1 inside. Depth is the
// magnitude of the winding number.
#ifndef TOOLS_POLYGON_STATS_WINDING_H
#define TOOLS_POLYGON_STATS_WINDING_H

#include <cstdint>
#include <vector>

#include "harness/geometry.h"

struct clip_rect
{
    double x0, y0, x1, y1;
};

// Areas in px².
struct winding_areas
{
    // by_depth[d] is the area whose winding number has magnitude d;
    // by_depth[0] is unused and the vector ends at the deepest depth seen.
    std::vector<double> by_depth;
    double opposite = 0.0; // area with a negative winding number
    double non_zero = 0.0;
    double even_odd = 0.0;

    double at_depth(int32_t d) const
    {
        return d > 0 && d < int32_t(by_depth.size()) ? by_depth[d] : 0.0;
    }
};

constexpr int32_t default_rows_per_pixel = 64;

// When clip is given, only what lies inside it counts; its y bounds should
// be whole pixels so that they fall on strip boundaries.
winding_areas measure_winding_areas(const std::vector<point_d>& ring,
                                    const clip_rect* clip = nullptr,
                                    int32_t rows_per_pixel = default_rows_per_pixel);

winding_areas measure_winding_areas(const point_f* points, int32_t n,
                                    const clip_rect* clip = nullptr,
                                    int32_t rows_per_pixel = default_rows_per_pixel);

#endif
