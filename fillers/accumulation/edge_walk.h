// Edge walk: adds the signed area of a closed ring's edges into an
// accumulation_buffer, in image pixels (x right, y down).
//
// Every edge is cut at the row and column lines it crosses into pieces that
// each lie inside one cell. A piece adds to its cell its cover times the part
// of the cell right of it, and to the next cell the rest of its cover. The
// cover is the difference of the piece's ends, each quantised as y - row in
// 1/one_pixel; a cut point is computed once and shared by the two pieces it
// separates, and a vertex by its two edges, so the covers of a row sum
// exactly and nothing is left right of a ring's last edge.
//
// The common edge lies inside one pixel already and goes straight to the
// cell kernel; the others are cut into a piece_queue, which the same kernel
// empties when it fills up and at the end of the ring.
//
// Clipping happens in double before anything is quantised: geometry above or
// below the image or right of it is dropped, geometry left of it is moved
// onto x = 0 with its rows kept (its cover still reaches column 0).
//
// Points must be finite. Cells written: rows [floor(max(y_min, 0)),
// ceil(min(y_max, height))) and columns [floor(clamp(x_min, 0, width)),
// floor(clamp(x_max, 0, width)) + 1] of the ring's bounding box.
#ifndef FILLERS_ACCUMULATION_EDGE_WALK_H
#define FILLERS_ACCUMULATION_EDGE_WALK_H

#include <cstdint>

#include "fillers/accumulation/accumulation_buffer.h"

// Pieces of edges, each inside one cell, waiting for the cell kernel:
// 4 floats a piece, structure of arrays for the SIMD kernel.
struct piece_queue
{
    static constexpr int32_t capacity = 256; // a multiple of 4
    alignas(16) float x0[capacity];
    alignas(16) float y0[capacity];
    alignas(16) float x1[capacity];
    alignas(16) float y1[capacity];
    int32_t count = 0;
};

// Adds the ring of edge_count edges from (xs[i], ys[i]) to (xs[i + 1],
// ys[i + 1]); queue is empty before and after. The SSE2 version runs the
// cell kernel four pieces at a time and gives the same cells.
void accumulate_ring_plain(const accumulation_buffer& buffer, piece_queue& queue,
                           const float* xs, const float* ys, int32_t edge_count);
#if defined(ACCUMULATION_SSE2)
void accumulate_ring_sse2(const accumulation_buffer& buffer, piece_queue& queue,
                          const float* xs, const float* ys, int32_t edge_count);
#endif

#endif
