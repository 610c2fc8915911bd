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
// Three kinds of edge, told apart the same way on every path:
// - inside one pixel (most of them, in sub-pixel free-hand data): one piece,
//   straight to the cell kernel;
// - short, crossing at most eight row and eight column lines: cut by
//   stepping from line to line in the order the edge meets them (cut_edge);
// - long: walked one row (steep) or column (shallow) at a time, each step
//   at most two pieces, every step computed from the edge's ends alone.
// The SIMD walks do the same operations four or eight lanes at a time (the
// AVX2 one sets the other edges aside without branching and cuts them in
// bulk), so every path makes the same pieces and, the sums being exact,
// the same cells. One file a path (edge_walk_plain.cpp, _sse2, _avx2); the
// steps they share are in edge_walk_scalar.h and, over a lane count, in
// edge_walk_lanes.h.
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
#include "harness/geometry.h"

// Edges set aside by a SIMD walk for later: 4 floats an edge, structure of
// arrays. The SSE2 walk queues at most four short edges here before
// cutting them; the AVX2 walk appends whole batches (up to eight edges
// past the flush mark) without branching on which lanes go.
struct edge_queue
{
    static constexpr int32_t flush_mark = 64;
    static constexpr int32_t capacity = flush_mark + 8;
    alignas(32) float x0[capacity];
    alignas(32) float y0[capacity];
    alignas(32) float x1[capacity];
    alignas(32) float y1[capacity];
    int32_t count = 0;
};

// The queues of a SIMD walk: short edges inside the image, for the SIMD
// cut, the rest that cannot be dropped at once (longer or clipped), and
// (AVX2) those of the rest that are inside and still cut, not walked.
struct walk_queues
{
    edge_queue short_edges;
    edge_queue other_edges;
    edge_queue medium_edges;
};

// The box around the points a ring walk has mapped [pixels]; the walks
// grow it (edge_walk_scalar.h).
struct ring_bounds
{
    float x_min, y_min, x_max, y_max;
};

// Maps the ring of edge_count edges from (xs[i], ys[i]) to (xs[i + 1],
// ys[i + 1]) through m, as x' = (sx * x + shx * y) + tx and y' = (shy * x +
// sy * y) + ty in float, adds its edges and grows box by its points. Every
// mapped point must be finite. The SIMD versions set edges aside in queues,
// empty before a fill's first ring, and leave some there for the fill's
// later rings: after its last ring a fill calls finish_rings_* (same path,
// same buffer), which adds them and empties the queues. Until then the
// cells lack those edges.
void accumulate_ring_plain(const accumulation_buffer& buffer, const matrix_f& m,
                           const float* xs, const float* ys, int32_t edge_count,
                           ring_bounds& box);
#if defined(ACCUMULATION_SSE2)
void accumulate_ring_sse2(const accumulation_buffer& buffer, walk_queues& queues,
                          const matrix_f& m, const float* xs, const float* ys,
                          int32_t edge_count, ring_bounds& box);
void finish_rings_sse2(const accumulation_buffer& buffer, walk_queues& queues);
// Only where __builtin_cpu_supports("avx2").
void accumulate_ring_avx2(const accumulation_buffer& buffer, walk_queues& queues,
                          const matrix_f& m, const float* xs, const float* ys,
                          int32_t edge_count, ring_bounds& box);
// All the contours of a path at once, as accumulate_ring_avx2 for each in
// turn (contour c the points before contour_ends[c], from where the one
// before ends; each closed by a copy of its first point), but with the
// edges of one contour and the next sharing batches.
void accumulate_rings_avx2(const accumulation_buffer& buffer, walk_queues& queues,
                           const matrix_f& m, const float* xs, const float* ys,
                           const int32_t* contour_ends, int32_t contour_count,
                           ring_bounds& box);
void finish_rings_avx2(const accumulation_buffer& buffer, walk_queues& queues);
#endif

#endif
