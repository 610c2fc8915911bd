// The edge walk one edge at a time: every machine's path, and the SSE2
// walk's for the edges left over after its last group of four.
#include "fillers/accumulation/edge_walk.h"

#include "fillers/accumulation/edge_walk_scalar.h"

void accumulate_ring_plain(const accumulation_buffer& b, const matrix_f& m,
                           const float* xs, const float* ys, int32_t edge_count,
                           ring_bounds& box)
{
    const float first_x = map_x(m, xs[0], ys[0]), first_y = map_y(m, xs[0], ys[0]);
    grow(box, first_x, first_y);
    walk_edges(b, m, xs, ys, edge_count, first_x, first_y, box,
               [&b](float x0, float y0, float x1, float y1) {
                   add_edge<walk_long>(b, x0, y0, x1, y1);
               });
}
