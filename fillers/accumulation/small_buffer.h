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

// The cells a fill of p under m may write into a width x height image
// (edge_walk.h says which, from the box of the mapped points), found before
// the walk from p's box; p's points and m finite. False when no cell can be
// written.
bool small_buffer_window(const accumulation_path& p, const matrix_f& m, int32_t width,
                         int32_t height, cell_window& window);

// Points view (made for the image, width and height set) at cells, the
// small buffer's first cell of capacity [cells] behind small_buffer_lead
// more, for the cells of window; false (view unchanged) when they do not
// fit or their offsets would not fit 31 bits.
bool lay_small_buffer(uint32_t* cells, int32_t capacity, const cell_window& window,
                      accumulation_buffer& view);

#endif
