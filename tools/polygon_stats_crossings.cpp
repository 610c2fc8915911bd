/*
 * Counts the pairs of ring edges that cross, with extra tallies for pairs that involve a bridge
 * and pairs close together along the ring. Zero-length edges are dropped first, coordinates become
 * integers if the whole ring allows it, and each remaining edge is listed in every grid cell its
 * bounding box covers. Edges that share a cell are then compared by orientation signs, and each
 * hit updates the tallies.
 */
#include "tools/polygon_stats_crossings.h"

#include <algorithm>
#include <cmath>

namespace {

typedef __int128 wide_int;

// 2^24 turns every float in [0.5, 65536) into an integer below 2^40, whose
// differences (< 2^41) multiply to below 2^82.
constexpr int fixed_shift = 24;
constexpr double fixed_limit = 1099511627776.0; // 2^40

struct fixed_point
{
    int64_t x, y;
};

// All or nothing: the first coordinate that does not scale to a whole number ends the loop with
// false and leaves out partly filled. 0.25 becomes 4194304 and passes; 0.1f has bits below 2^-24
// and fails.
bool to_fixed(const point_f* points, int32_t n, std::vector<fixed_point>& out)
{
    out.resize(n);
    for (int32_t k = 0; k < n; ++k) {
        const double x = std::ldexp(double(points[k].x), fixed_shift);
        const double y = std::ldexp(double(points[k].y), fixed_shift);
        // The range test is negated so that NaN, which fails every such comparison, is refused
        // too.
        if (!(std::fabs(x) < fixed_limit && std::fabs(y) < fixed_limit) ||
            x != std::nearbyint(x) || y != std::nearbyint(y))
            return false;
        out[k] = {int64_t(x), int64_t(y)};
    }
    return true;
}

int sign_of(wide_int v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
int sign_of(long double v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int orient(const fixed_point& a, const fixed_point& b, const fixed_point& c)
{
    return sign_of(wide_int(b.x - a.x) * (c.y - a.y) - wide_int(b.y - a.y) * (c.x - a.x));
}

int orient(const point_f& a, const point_f& b, const point_f& c)
{
    typedef long double ld;
    return sign_of((ld(b.x) - a.x) * (ld(c.y) - a.y) - (ld(b.y) - a.y) * (ld(c.x) - a.x));
}

// True when c and d lie strictly on opposite sides of line ab, and a and b of line cd. A zero
// rejects the pair, so neighbouring edges, which share a vertex, do not count. (0,0)-(2,2) against
// (0,2)-(2,0) gives the signs 1, -1, -1, 1 and crosses.
template <class P> bool cross_properly(const P& a, const P& b, const P& c, const P& d)
{
    const int c1 = orient(a, b, c), c2 = orient(a, b, d);
    if (c1 == 0 || c2 == 0 || c1 == c2) return false;
    const int c3 = orient(c, d, a), c4 = orient(c, d, b);
    return c3 != 0 && c4 != 0 && c3 != c4;
}

struct cell_range
{
    int32_t cx0, cy0, cx1, cy1;
};

} // namespace

crossing_counts count_crossings(const point_f* points, int32_t n,
                                const std::vector<uint8_t>& bridge)
{
    crossing_counts result;
    if (n < 3) return result;
    const int32_t edge_count = n - 1;

    // Edge numbers that survive the filter. ranges and members use positions in this list, while
    // points, fixed and bridge are indexed by the edge number.
    std::vector<int32_t> edges;
    double x_lo = INFINITY, y_lo = INFINITY, x_hi = -INFINITY, y_hi = -INFINITY;
    for (int32_t k = 0; k < edge_count; ++k) {
        const point_f& a = points[k];
        const point_f& b = points[k + 1];
        if (a.x == b.x && a.y == b.y) continue;
        edges.push_back(k);
        x_lo = std::min(x_lo, double(std::min(a.x, b.x)));
        x_hi = std::max(x_hi, double(std::max(a.x, b.x)));
        y_lo = std::min(y_lo, double(std::min(a.y, b.y)));
        y_hi = std::max(y_hi, double(std::max(a.y, b.y)));
    }
    if (edges.size() < 2) return result;

    std::vector<fixed_point> fixed;
    const bool exact = to_fixed(points, n, fixed);

    // About one cell per edge; at most 2048 cells a side.
    const double w = x_hi - x_lo, h = y_hi - y_lo;
    // A 100 by 50 box with 5000 edges gives cells of side 1. The lower bounds below keep a flat
    // box from producing a zero cell.
    double cell = std::sqrt(std::max(w * h, 1e-12) / double(edges.size()));
    cell = std::max({cell, w / 2048.0, h / 2048.0, 1e-9});
    const int32_t nx = std::min(2048, int32_t(w / cell) + 1);
    const int32_t ny = std::min(2048, int32_t(h / cell) + 1);
    // Never decreases as x grows, so edges whose boxes overlap share at least one cell and their
    // crossing is not missed.
    auto column = [&](double x) {
        return std::min(nx - 1, std::max(0, int32_t((x - x_lo) / cell)));
    };
    auto row = [&](double y) {
        return std::min(ny - 1, std::max(0, int32_t((y - y_lo) / cell)));
    };

    // Cells as compressed rows: start[c] .. start[c + 1] index into members.
    std::vector<cell_range> ranges(edges.size());
    std::vector<int64_t> start(size_t(nx) * ny + 1, 0);
    for (size_t i = 0; i < edges.size(); ++i) {
        const point_f& a = points[edges[i]];
        const point_f& b = points[edges[i] + 1];
        cell_range& r = ranges[i];
        r = {column(std::min(a.x, b.x)), row(std::min(a.y, b.y)),
             column(std::max(a.x, b.x)), row(std::max(a.y, b.y))};
        // Counts go one slot late so that the running sum turns them into starts: counts 2, 0, 3
        // become 0, 2, 2, 5.
        for (int32_t cy = r.cy0; cy <= r.cy1; ++cy)
            for (int32_t cx = r.cx0; cx <= r.cx1; ++cx) ++start[size_t(cy) * nx + cx + 1];
    }
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<int32_t> members(start.back());
    // Write cursors, copied because the search below still needs start intact.
    std::vector<int64_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < edges.size(); ++i) {
        const cell_range& r = ranges[i];
        for (int32_t cy = r.cy0; cy <= r.cy1; ++cy)
            for (int32_t cx = r.cx0; cx <= r.cx1; ++cx)
                members[fill[size_t(cy) * nx + cx]++] = int32_t(i);
    }

    for (int32_t cy = 0; cy < ny; ++cy)
        for (int32_t cx = 0; cx < nx; ++cx) {
            const size_t c = size_t(cy) * nx + cx;
            for (int64_t p = start[c]; p < start[c + 1]; ++p)
                for (int64_t q = p + 1; q < start[c + 1]; ++q) {
                    const int32_t i = members[p], j = members[q];
                    const cell_range& ri = ranges[i];
                    const cell_range& rj = ranges[j];
                    // Columns 2..5 and 4..7 share 4 and 5; only column 4 tests the pair.
                    if (std::max(ri.cx0, rj.cx0) != cx || std::max(ri.cy0, rj.cy0) != cy)
                        continue;
                    const int32_t ei = edges[i], ej = edges[j];
                    const bool hit = exact ? cross_properly(fixed[ei], fixed[ei + 1],
                                                            fixed[ej], fixed[ej + 1])
                                           : cross_properly(points[ei], points[ei + 1],
                                                            points[ej], points[ej + 1]);
                    if (!hit) continue;
                    ++result.pairs;
                    if ((size_t(ei) < bridge.size() && bridge[ei]) ||
                        (size_t(ej) < bridge.size() && bridge[ej]))
                        ++result.with_bridge;
                    // With 100 edges, edges 2 and 98 are 96 apart one way and 4 the other, so 4
                    // counts.
                    int32_t apart = ei > ej ? ei - ej : ej - ei;
                    apart = std::min(apart, edge_count - apart);
                    result.within_5 += apart <= 5;
                    result.within_1000 += apart <= 1000;
                }
        }
    return result;
}
