// The edge walk one edge at a time: every machine's path, and the SSE2
// walk's for the edges left over after its last group of four.
#include "fillers/accumulation/edge_walk.h"

#include "fillers/accumulation/edge_walk_scalar.h"

void accumulate_ring_plain(const accumulation_buffer& b, const matrix_f& m,
                           const float* xs, const float* ys, int32_t edge_count,
                           ring_bounds& box)
{
    const float width = float(b.width), height = float(b.height);
    float x0 = map_x(m, xs[0], ys[0]), y0 = map_y(m, xs[0], ys[0]);
    grow(box, x0, y0);
    for (int32_t i = 0; i < edge_count; ++i) {
        const float x1 = map_x(m, xs[i + 1], ys[i + 1]),
                    y1 = map_y(m, xs[i + 1], ys[i + 1]);
        grow(box, x1, y1);
        int32_t ix, iy;
        if (one_pixel_edge(x0, y0, x1, y1, width, height, ix, iy))
            add_piece(b, ix, iy, x0, y0, x1, y1);
        else
            add_edge<walk_long>(b, x0, y0, x1, y1);
        x0 = x1;
        y0 = y1;
    }
}
