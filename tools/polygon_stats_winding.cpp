#include "tools/polygon_stats_winding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct sweep_edge
{
    double x0, y0, dx_dy;
    int64_t last_row;
    int32_t dir; // +1 up the screen, -1 down
};

struct crossing
{
    double x;
    int32_t dir;
};

void add_area(winding_areas& a, int32_t w, double area)
{
    if (w == 0 || area <= 0.0) return;
    if (w < 0) a.opposite += area;
    const int32_t d = std::abs(w);
    if (int32_t(a.by_depth.size()) <= d) a.by_depth.resize(d + 1, 0.0);
    a.by_depth[d] += area;
    a.non_zero += area;
    if (d % 2 == 1) a.even_odd += area;
}

} // namespace

winding_areas measure_winding_areas(const std::vector<point_d>& ring,
                                    const clip_rect* clip, int32_t rows_per_pixel)
{
    winding_areas result;
    result.by_depth.assign(1, 0.0);
    const size_t n = ring.size();
    if (n < 2 || rows_per_pixel < 1) return result;
    const double r = rows_per_pixel;

    // Row index j samples y = (j + 0.5) / r. With r a power of two every
    // step below is exact, so the half-open membership test is exact too.
    std::vector<sweep_edge> edges;
    std::vector<int64_t> first_rows;
    int64_t row_lo = INT64_MAX, row_hi = INT64_MIN;
    for (size_t k = 0; k < n; ++k) {
        const point_d& a = ring[k];
        const point_d& b = ring[(k + 1) % n];
        if (a.y == b.y) continue;
        const double ya = std::min(a.y, b.y), yb = std::max(a.y, b.y);
        const int64_t first = int64_t(std::ceil(ya * r - 0.5));
        const int64_t last = int64_t(std::ceil(yb * r - 0.5)) - 1;
        if (last < first) continue;
        edges.push_back({a.x, a.y, (b.x - a.x) / (b.y - a.y), last, b.y < a.y ? 1 : -1});
        first_rows.push_back(first);
        row_lo = std::min(row_lo, first);
        row_hi = std::max(row_hi, last);
    }
    if (edges.empty()) return result;
    if (clip) {
        row_lo = std::max(row_lo, int64_t(std::ceil(clip->y0 * r - 0.5)));
        row_hi = std::min(row_hi, int64_t(std::ceil(clip->y1 * r - 0.5)) - 1);
    }

    std::vector<size_t> order(edges.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return first_rows[a] < first_rows[b]; });

    std::vector<size_t> active;
    std::vector<crossing> xs;
    size_t next = 0;
    const double row_area = 1.0 / r;
    for (int64_t j = row_lo; j <= row_hi; ++j) {
        while (next < order.size() && first_rows[order[next]] <= j)
            active.push_back(order[next++]);
        const double y = (double(j) + 0.5) / r;
        xs.clear();
        for (size_t i = 0; i < active.size();) {
            const sweep_edge& e = edges[active[i]];
            if (e.last_row < j) {
                active[i] = active.back();
                active.pop_back();
                continue;
            }
            xs.push_back({e.x0 + (y - e.y0) * e.dx_dy, e.dir});
            ++i;
        }
        std::sort(xs.begin(), xs.end(),
                  [](const crossing& a, const crossing& b) { return a.x < b.x; });
        int32_t w = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            w += xs[i].dir;
            double x0 = xs[i].x, x1 = xs[i + 1].x;
            if (clip) {
                x0 = std::max(x0, clip->x0);
                x1 = std::min(x1, clip->x1);
            }
            add_area(result, w, (x1 - x0) * row_area);
        }
    }
    return result;
}

winding_areas measure_winding_areas(const point_f* points, int32_t n,
                                    const clip_rect* clip, int32_t rows_per_pixel)
{
    std::vector<point_d> ring(n > 0 ? n : 0);
    for (int32_t k = 0; k < n; ++k) ring[k] = {points[k].x, points[k].y};
    return measure_winding_areas(ring, clip, rows_per_pixel);
}
