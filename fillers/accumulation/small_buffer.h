// The small buffer: cells for a shape whose box is small, laid over the
// image at the box's corner, so that the edge walk and the row sweep,
// unchanged and still in image pixels, add and sweep cells that stay in
// cache from one small shape to the next (an image-sized buffer spreads
// them over megabytes). Cell (x, y) of the image lands at
// cells[(y - row_begin) * stride + x - column_begin]: the same sums at other
// addresses, so the same pixels.
//
// Calling order, per fill: small_buffer_window for the path and matrix,
// then lay_small_buffer; the view it gives serves the walk and the sweep of
// that fill only. The filler owns the memory, all zero between fills.
#ifndef FILLERS_ACCUMULATION_SMALL_BUFFER_H
#define FILLERS_ACCUMULATION_SMALL_BUFFER_H

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fillers/accumulation/accumulation_buffer.h"
#include "fillers/accumulation/accumulation_path.h"
#include "harness/geometry.h"

// Rows [row_begin, row_end) and columns [column_begin, column_end) of an
// image's cells.
struct cell_window
{
    int32_t row_begin, row_end, column_begin, column_end;
};

// Cells in front of the small buffer's first (the walk may add a zero to
// the cell left of a window, the SSE2 sweep reads up to 3 there) [cells].
constexpr int32_t small_buffer_lead = 16;

// How far from the origin p's points can lie under m, in x and y [pixels]:
// what bounds the walk's float roundings. Infinite or NaN when a point or
// the matrix is.
inline void mapped_reach(const accumulation_path& p, const matrix_f& m, double& reach_x,
                         double& reach_y)
{
    reach_x = std::fabs(double(m.sx)) * p.reach_x + std::fabs(double(m.shx)) * p.reach_y +
              std::fabs(double(m.tx));
    reach_y = std::fabs(double(m.shy)) * p.reach_x + std::fabs(double(m.sy)) * p.reach_y +
              std::fabs(double(m.ty));
}

// The cells a fill of p under m may write into a width x height image
// (edge_walk.h says which, from the box of the mapped points), found before
// the walk from p's box and mapped_reach; p's points and m finite. False
// when no cell can be written.
inline bool small_buffer_window(const accumulation_path& p, const matrix_f& m,
                                double reach_x, double reach_y, int32_t width,
                                int32_t height, cell_window& w)
{
    // p's box mapped in double, about its centre: the image of a box is
    // the box about the mapped centre whose half sides are the absolute
    // matrix times the half sides. Widened by a pixel and by what the
    // walk's float mapping can move a point: three roundings, each within
    // 2^-24 of the reach (and a hair), held to 2^-22 of it, which also
    // covers the double roundings here.
    const double cx = 0.5 * (double(p.x_low) + p.x_high), hx = 0.5 * (double(p.x_high) - p.x_low);
    const double cy = 0.5 * (double(p.y_low) + p.y_high), hy = 0.5 * (double(p.y_high) - p.y_low);
    const double u = double(m.sx) * cx + double(m.shx) * cy + m.tx;
    const double v = double(m.shy) * cx + double(m.sy) * cy + m.ty;
    const double half_x = std::fabs(double(m.sx)) * hx + std::fabs(double(m.shx)) * hy +
                          reach_x * 0x1p-22 + 1.0;
    const double half_y = std::fabs(double(m.shy)) * hx + std::fabs(double(m.sy)) * hy +
                          reach_y * 0x1p-22 + 1.0;
    const double x_low = u - half_x, x_high = u + half_x;
    const double y_low = v - half_y, y_high = v + half_y;
    if (!(x_low < width && y_low < height && y_high > 0.0)) return false;
    w.row_begin = int32_t(std::max(y_low, 0.0));
    // One row past the last the box reaches (y_high > 0): a row too many
    // where y_high is a whole number costs less than a call to ceil.
    w.row_end = std::min(int32_t(std::min(y_high, double(height))) + 1, height);
    // Left of the image the walk writes column 0; right of it, nothing.
    w.column_begin = int32_t(std::max(x_low, 0.0));
    w.column_end = int32_t(std::min(std::max(x_high, 0.0), double(width))) + 2;
    return true;
}

// Points view (made for the image, width and height set) at cells, the
// small buffer's first cell of capacity [cells] behind small_buffer_lead
// more, for the cells of window w; false (view unchanged) when they do not
// fit or their offsets would not fit 31 bits.
inline bool lay_small_buffer(uint32_t* cells, int32_t capacity, const cell_window& w,
                             accumulation_buffer& view)
{
    // Rows as in the image-sized buffer: the slack after the columns, a
    // multiple of 16 cells; one row more for the spare cells.
    const int64_t columns = w.column_end - w.column_begin;
    const int64_t stride = (columns + accumulation_buffer::column_slack + 15) & ~int64_t(15);
    const int64_t rows = w.row_end - w.row_begin;
    if (stride * (rows + 1) > capacity ||
        (int64_t(w.row_end) + 1) * stride + view.width + 32 > INT32_MAX)
        return false;
    // The walk and the sweep address cells from a base that lies before the
    // buffer and only ever reach into it: the cell left of column_begin is
    // in the leading cells or in the slack of the row before.
    const uint32_t origin = uint32_t(w.row_begin * stride + w.column_begin);
    view.cells = reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(cells) -
                                             uintptr_t(origin) * sizeof(uint32_t));
    view.stride = ptrdiff_t(stride);
    view.spare = origin + uint32_t(rows * stride);
    return true;
}

#endif
