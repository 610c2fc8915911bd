// The ring walks' bounding box, which decides the rows and columns the
// sweep visits: every code path must give the box of the mapped points,
// also for a fill's first ring with fewer edges than the path has lanes.
// A box too large draws the same pixels, only slower, so it is checked
// here, where it is made.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fillers/accumulation/accumulation_filler.h"
#include "fillers/accumulation/edge_walk.h"

namespace {

constexpr int32_t width = 64, height = 48;

struct walk_buffer
{
    std::vector<uint32_t> cells;
    accumulation_buffer view;
    walk_buffer()
    {
        const ptrdiff_t stride = width + accumulation_buffer::column_slack;
        cells.assign(size_t(stride * (height + 1) + 16), 0u);
        view = {cells.data(), stride, width, height, uint32_t(stride * height)};
    }
};

// A closed ring of n edges (n + 1 points, the last the first) on a circle
// of radius r about (cx, cy).
void ring(int n, float cx, float cy, float r, std::vector<float>& xs, std::vector<float>& ys)
{
    xs.clear();
    ys.clear();
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * 3.14159265358979 * (k % n) / n + 0.3;
        xs.push_back(cx + float(r * std::cos(a)));
        ys.push_back(cy + float(r * std::sin(a)));
    }
}

ring_bounds walk(accumulation_filler::instruction_set path, const std::vector<float>& xs,
                 const std::vector<float>& ys, ring_bounds box)
{
    walk_buffer b;
    walk_queues queues;
    const matrix_f identity;
    const int32_t edges = int32_t(xs.size()) - 1;
    switch (path) {
#if defined(ACCUMULATION_SSE2)
    case accumulation_filler::instruction_set::avx2:
        accumulate_ring_avx2(b.view, queues, identity, xs.data(), ys.data(), edges, box);
        finish_rings_avx2(b.view, queues);
        break;
    case accumulation_filler::instruction_set::sse2:
        accumulate_ring_sse2(b.view, queues, identity, xs.data(), ys.data(), edges, box);
        finish_rings_sse2(b.view, queues);
        break;
#endif
    default:
        accumulate_ring_plain(b.view, identity, xs.data(), ys.data(), edges, box);
    }
    return box;
}

TEST(AccumulationRingBounds, EveryPathBoundsTheRingsPointsWhateverItsEdgeCount)
{
    const float inf = std::numeric_limits<float>::infinity();
    const ring_bounds empty = {inf, inf, -inf, -inf};
    const ring_bounds earlier = {40, 30, 41, 31}; // a ring walked before, in the same fill
    const accumulation_filler::instruction_set best = accumulation_filler::best_available();
    std::vector<float> xs, ys;
    for (int path = 0; path <= int(best); ++path)
        for (int n : {3, 4, 5, 7, 8, 9, 12, 16, 17}) {
            ring(n, 20.5f, 15.25f, 6.0f, xs, ys);
            ring_bounds expected = empty;
            for (size_t k = 0; k < xs.size(); ++k) {
                expected.x_min = std::fmin(expected.x_min, xs[k]);
                expected.x_max = std::fmax(expected.x_max, xs[k]);
                expected.y_min = std::fmin(expected.y_min, ys[k]);
                expected.y_max = std::fmax(expected.y_max, ys[k]);
            }
            const auto p = accumulation_filler::instruction_set(path);
            const ring_bounds first = walk(p, xs, ys, empty);
            EXPECT_EQ(first.x_min, expected.x_min) << "path " << path << ", " << n << " edges";
            EXPECT_EQ(first.x_max, expected.x_max) << "path " << path << ", " << n << " edges";
            EXPECT_EQ(first.y_min, expected.y_min) << "path " << path << ", " << n << " edges";
            EXPECT_EQ(first.y_max, expected.y_max) << "path " << path << ", " << n << " edges";
            const ring_bounds second = walk(p, xs, ys, earlier);
            EXPECT_EQ(second.x_min, expected.x_min) << "path " << path << ", " << n;
            EXPECT_EQ(second.x_max, earlier.x_max) << "path " << path << ", " << n;
            EXPECT_EQ(second.y_min, expected.y_min) << "path " << path << ", " << n;
            EXPECT_EQ(second.y_max, earlier.y_max) << "path " << path << ", " << n;
        }
}

} // namespace
