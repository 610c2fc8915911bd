/*
 * Measures polygon rings given as a point array whose last vertex normally repeats the first, so n
 * vertices make n - 1 edges. compute_polygon_stats runs the measurements on one ring; the
 * structure analysis comes first because the crossing count takes its bridge flags and
 * stroke_width its bridge and spike flags. Positions are compared exactly there, while lengths and
 * sums are worked out in double from the float coordinates.
 */
#include "tools/polygon_stats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "polygons/polygon_test_set.h"

namespace {

bool same(const point_f& a, const point_f& b)
{
    return a.x == b.x && a.y == b.y;
}

double distance(const point_f& a, const point_f& b)
{
    return std::hypot(double(b.x) - a.x, double(b.y) - a.y);
}

// First index after s back on s's position, skipping repeats of s itself
// right at the start; -1 when there is none.
int32_t find_return(const point_f* p, int32_t n, int32_t s)
{
    // Repeats right after s would otherwise pass for a closed outline: in A A B A the return from
    // index 0 is 3, not 1.
    int32_t j = s + 1;
    while (j < n && same(p[j], p[s])) ++j;
    for (; j < n; ++j)
        if (same(p[j], p[s])) return j;
    return -1;
}

} // namespace

// Splits the ring into outlines that each return to their own start. The first starts at vertex 0;
// each later one lies between a bridge out and a bridge back to vertex 0's position. Leaving early
// keeps the outlines found so far but never sets chained.
ring_structure analyse_ring_structure(const point_f* p, int32_t n)
{
    ring_structure r;
    if (n < 1) return r;
    const int32_t edge_count = n - 1;
    r.closed = n > 1 && same(p[n - 1], p[0]);
    r.bridge.assign(edge_count, 0);
    r.spike_leg.assign(edge_count, 0);

    for (int32_t k = 0; k < n; ++k) {
        // Vertex 0 counts itself, so a simple closed ring gives 2.
        r.first_vertex_visits += same(p[k], p[0]);
        if (k >= 1) r.repeated_vertices += same(p[k], p[k - 1]);
        // A B A makes edges k and k + 1 retrace each other. The last test keeps a vertex repeated
        // three times from counting as a spike.
        if (k + 2 < n && same(p[k], p[k + 2]) && !same(p[k], p[k + 1])) {
            ++r.spikes;
            r.spike_leg[k] = r.spike_leg[k + 1] = 1;
        }
    }

    std::vector<uint64_t> keys(n);
    for (int32_t k = 0; k < n; ++k) {
        // Adding +0 turns -0 into +0, so the bit patterns compare as == does.
        const float x = p[k].x + 0.0f, y = p[k].y + 0.0f;
        uint32_t bx, by;
        static_assert(sizeof(float) == 4, "32-bit floats");
        std::memcpy(&bx, &x, 4);
        std::memcpy(&by, &y, 4);
        keys[k] = uint64_t(bx) << 32 | by;
    }
    std::sort(keys.begin(), keys.end());
    r.distinct_positions = int32_t(std::unique(keys.begin(), keys.end()) - keys.begin());

    int32_t end = find_return(p, n, 0);
    if (end < 0) return r;
    r.outline_vertices.push_back(end + 1);
    while (end < n - 1) {
        const int32_t s = end + 1;
        const int32_t close = find_return(p, n, s);
        // With 11 vertices and the first return at 4, the second outline runs from 5 to 9 and
        // vertex 10 must lie on vertex 0; edges 4 and 9 are then the bridges.
        if (close < 0 || close + 1 >= n || !same(p[close + 1], p[0])) return r;
        r.bridge[end] = 1;
        r.bridge[close] = 1;
        r.outline_vertices.push_back(close - s + 1);
        end = close + 1;
    }
    r.chained = true;
    return r;
}

int32_t merged_vertex_count(const point_f* p, int32_t n, double min_distance)
{
    if (n < 1) return 0;
    int32_t kept = 1;
    int32_t last = 0;
    for (int32_t k = 1; k < n; ++k)
        if (distance(p[k], p[last]) >= min_distance) {
            ++kept;
            last = k;
        }
    // The ring closes here, so the last kept vertex may merge into vertex 0. At most one is
    // dropped, and vertex 0 itself stays counted.
    if (kept > 1 && distance(p[last], p[0]) < min_distance) --kept;
    return kept;
}

edge_length_stats measure_edge_lengths(const point_f* p, int32_t n)
{
    edge_length_stats s;
    std::vector<double> lengths;
    for (int32_t k = 0; k + 1 < n; ++k) {
        const double len = distance(p[k], p[k + 1]);
        // Strictly greater, so the first of several equally long edges is reported.
        if (len > s.longest) {
            s.longest = len;
            s.longest_edge = k;
        }
        if (len > 0.0) lengths.push_back(len);
    }
    if (lengths.empty()) return s;
    // nth_element is linear; a full sort of 100k lengths is not needed.
    const size_t mid = lengths.size() / 2;
    std::nth_element(lengths.begin(), lengths.begin() + mid, lengths.end());
    s.median_non_zero = lengths[mid];
    // Nothing before mid exceeds lengths[mid], so the largest value there is the lower middle one.
    // Lengths 4 1 4 1 give 4 and 1, median 2.5.
    if (lengths.size() % 2 == 0)
        s.median_non_zero =
            0.5 * (s.median_non_zero +
                   *std::max_element(lengths.begin(), lengths.begin() + mid));
    return s;
}

double short_edge_share(const point_f* p, int32_t n, double limit)
{
    if (n < 2) return 0.0;
    int32_t count = 0;
    for (int32_t k = 0; k + 1 < n; ++k) count += distance(p[k], p[k + 1]) < limit;
    return double(count) / double(n - 1);
}

double coincident_triple_share(const point_f* p, int32_t n, double limit)
{
    if (n < 1) return 0.0;
    std::vector<uint8_t> in_triple(n, 0);
    // The outer pair is tested too, since two steps below the limit can add up to more. Flags
    // count a vertex once even in overlapping triples: four coincident points give 4, not 6.
    for (int32_t k = 0; k + 2 < n; ++k)
        if (distance(p[k], p[k + 1]) < limit && distance(p[k + 1], p[k + 2]) < limit &&
            distance(p[k], p[k + 2]) < limit)
            in_triple[k] = in_triple[k + 1] = in_triple[k + 2] = 1;
    return double(std::count(in_triple.begin(), in_triple.end(), 1)) / double(n);
}

double shoelace_sum(const point_f* p, int32_t n)
{
    if (n < 1) return 0.0;
    // Relative to vertex 0, which leaves the closed sum unchanged and keeps
    // the products small.
    const double ox = p[0].x, oy = p[0].y;
    double sum = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        const point_f& a = p[k];
        // The wrap closes an open ring; in a closed one it joins two equal points and adds
        // nothing.
        const point_f& b = p[(k + 1) % n];
        sum += (a.x - ox) * (b.y - oy) - (b.x - ox) * (a.y - oy);
    }
    return sum;
}

// A long band has two sides, so its width is about twice its area over its outline, and the
// shoelace sum already is twice the area. A 4 x 4 square gives 32 / 16 = 2. The sign follows the
// ring's direction.
double stroke_width(const point_f* p, int32_t n, const ring_structure& structure)
{
    double outline = 0.0;
    for (int32_t k = 0; k + 1 < n; ++k) {
        // An edge beyond the end of a flag array counts as unflagged.
        const bool skip =
            (size_t(k) < structure.bridge.size() && structure.bridge[k]) ||
            (size_t(k) < structure.spike_leg.size() && structure.spike_leg[k]);
        if (!skip) outline += distance(p[k], p[k + 1]);
    }
    return outline > 0.0 ? shoelace_sum(p, n) / outline : 0.0;
}

std::vector<point_d> transform_ring(const point_f* p, int32_t n, const matrix_f& m)
{
    std::vector<point_d> out(n > 0 ? n : 0);
    for (int32_t k = 0; k < n; ++k) {
        const double x = p[k].x, y = p[k].y;
        out[k] = {x * m.sx + y * m.shx + m.tx, x * m.shy + y * m.sy + m.ty};
    }
    return out;
}

box_d bounding_box(const std::vector<point_d>& points)
{
    box_d b;
    if (points.empty()) return b;
    // Starts from a real point, so a box far from the origin does not stretch to it.
    b = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const point_d& q : points) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

// Needs at least one vertex, because the bounds start from p[0].
polygon_stats compute_polygon_stats(const point_f* p, int32_t n)
{
    polygon_stats s;
    s.points = p;
    s.vertex_count = n;
    s.structure = analyse_ring_structure(p, n);
    s.x_min = s.x_max = p[0].x;
    s.y_min = s.y_max = p[0].y;
    for (int32_t k = 1; k < n; ++k) {
        s.x_min = std::min(s.x_min, p[k].x);
        s.x_max = std::max(s.x_max, p[k].x);
        s.y_min = std::min(s.y_min, p[k].y);
        s.y_max = std::max(s.y_max, p[k].y);
    }
    s.merged_vertices = merged_vertex_count(p, n, 0.1);
    s.edges = measure_edge_lengths(p, n);
    s.crossings = count_crossings(p, n, s.structure.bridge);
    s.areas = measure_winding_areas(p, n);
    s.shoelace = shoelace_sum(p, n);
    s.width = stroke_width(p, n, s.structure);
    s.triple_share = coincident_triple_share(p, n, 1e-5);
    s.edges_below_0_001 = short_edge_share(p, n, 0.001);
    s.edges_below_0_01 = short_edge_share(p, n, 0.01);

    const int32_t iterations[2] = {0, polygon_test_iteration_limit};
    const clip_rect image = {0.0, 0.0, image_width, image_height};
    for (int i = 0; i < 2; ++i) {
        placement_stats& pl = s.placements[i];
        pl.iteration = iterations[i];
        const std::vector<point_d> moved =
            transform_ring(p, n, polygon_test_matrix(pl.iteration));
        pl.box = bounding_box(moved);
        // The non-zero area lost by clipping to the image: a shape of 10000 with 3200 inside gives
        // 6800.
        pl.covered_outside = measure_winding_areas(moved).non_zero -
                             measure_winding_areas(moved, &image).non_zero;
    }
    return s;
}
