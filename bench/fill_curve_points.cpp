/*
 * Resamples closed rings, scales matrices about a point and measures mapped outlines, in
 * independent functions that share no state; the resamplers return an empty ring when the count,
 * step or number of parts is below 1.
 */
#include "bench/fill_curve_points.h"

#include <cmath>

std::vector<point_f> every_kth_vertex(const point_f* ring, int32_t count, int32_t k)
{
    std::vector<point_f> out;
    if (k < 1 || count < 1) return out;
    // Rounds up: 10 vertices with k = 4 keep indices 0, 4 and 8, so 3.
    out.reserve(size_t((count + k - 1) / k));
    for (int32_t i = 0; i < count; i += k) out.push_back(ring[i]);
    return out;
}

std::vector<point_f> split_edges(const point_f* ring, int32_t count, int32_t parts)
{
    std::vector<point_f> out;
    if (parts < 1 || count < 1) return out;
    out.reserve(size_t(count) * size_t(parts));
    for (int32_t i = 0; i < count; ++i) {
        const point_f a = ring[i];
        const point_f b = ring[i + 1 < count ? i + 1 : 0];
        out.push_back(a);
        // Starts at 1 because a is already stored; b follows as the next edge's own start. Four
        // parts give t = 0.25, 0.5, 0.75.
        for (int32_t j = 1; j < parts; ++j) {
            const double t = double(j) / parts;
            out.push_back({float(a.x + t * (double(b.x) - a.x)),
                           float(a.y + t * (double(b.y) - a.y))});
        }
    }
    return out;
}

matrix_f scaled_about(const matrix_f& m, point_f centre, float factor)
{
    matrix_f to_origin, scaling, back;
    to_origin.tx = -centre.x;
    to_origin.ty = -centre.y;
    scaling.sx = factor;
    scaling.sy = factor;
    back.tx = centre.x;
    back.ty = centre.y;
    matrix_f out = m;
    // The order matters: with centre 10 and factor 2, x = 30 goes to 20, 40, then 50, while the
    // centre itself stays put.
    out.multiply(to_origin);
    out.multiply(scaling);
    out.multiply(back);
    return out;
}

double outline_length(const std::vector<point_f>& ring, const matrix_f& m)
{
    double length = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const point_f a = ring[i], b = ring[i + 1 < n ? i + 1 : 0];
        // Differences cancel the translation, so tx and ty are not needed.
        const double dx =
            double(m.sx) * (double(b.x) - a.x) + double(m.shx) * (double(b.y) - a.y);
        const double dy =
            double(m.shy) * (double(b.x) - a.x) + double(m.sy) * (double(b.y) - a.y);
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}
