/*
 * Checks the helpers that make fill-curve point sets: thinning a closed ring, splitting its edges,
 * measuring the outline and scaling a matrix about a centre. Rings with known coordinates go
 * through each helper and the results are compared with values worked out here in double, so the
 * float rounding of the helpers stays visible but bounded by the tolerances. Thinned points must
 * match exactly, since they are picked and not computed. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bench/fill_curve_points.h"
#include "polygons/polygon_data.h"

namespace {

// Distance of p from the segment a-b [pixels], in double.
double off_segment(point_f p, point_f a, point_f b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    // Parameter of the projection of p onto the line through a and b: 0 at a, 1 at b. A
    // zero-length segment would divide by zero, so t is 0 there and the distance is measured to a.
    double t =
        len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0;
    // Past either end the nearest point is the end itself; without the clamp a point beyond b but
    // in line with it would measure 0.
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(double(p.x) - (a.x + t * dx), double(p.y) - (a.y + t * dy));
}

TEST(fill_curve_points, every_kth_vertex_keeps_the_ring_at_steps_of_k)
{
    const point_f* ring = polygon_3_points;
    const int32_t n = polygon_3_vertex_count;
    for (int32_t k : {1, 2, 4, 8}) {
        const std::vector<point_f> out = every_kth_vertex(ring, n, k);
        // Rounded up, because vertex 0 is kept and a last short step still yields a point: 10
        // vertices at k = 4 give indices 0, 4 and 8, and (10 + 3) / 4 = 3.
        ASSERT_EQ(out.size(), size_t((n + k - 1) / k)) << k;
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i].x, ring[i * size_t(k)].x) << k << " " << i;
            ASSERT_EQ(out[i].y, ring[i * size_t(k)].y) << k << " " << i;
        }
    }
    // A step of 0 would never advance; the expected answer is an empty result.
    EXPECT_TRUE(every_kth_vertex(ring, n, 0).empty());
}

TEST(fill_curve_points, split_edges_adds_points_on_every_edge_closing_one_included)
{
    const point_f ring[] = {{0, 0}, {10, 0}, {10, 5}, {3, 7}};
    const int32_t n = 4;
    for (int32_t parts : {1, 2, 3, 4}) {
        const std::vector<point_f> out = split_edges(ring, n, parts);
        ASSERT_EQ(out.size(), size_t(n * parts));
        for (int32_t e = 0; e < n; ++e) {
            // The modulo makes the last edge run from vertex 3 back to vertex 0. Output point e *
            // parts is the start of edge e, so with 3 parts edge 2 starts at index 6.
            const point_f a = ring[e], b = ring[(e + 1) % n];
            EXPECT_EQ(out[size_t(e * parts)].x, a.x);
            EXPECT_EQ(out[size_t(e * parts)].y, a.y);
            for (int32_t j = 1; j < parts; ++j) {
                const point_f p = out[size_t(e * parts + j)];
                EXPECT_LT(off_segment(p, a, b), 1e-5) << parts << " " << e << " " << j;
                // Evenly spaced: j / parts of the way along.
                const double along = std::hypot(double(p.x) - a.x, double(p.y) - a.y);
                // Used as a divisor below, so no two neighbouring ring vertices may coincide.
                const double whole = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
                EXPECT_NEAR(along / whole, double(j) / parts, 1e-6);
            }
        }
    }
}

TEST(fill_curve_points, splitting_keeps_the_outline_length_and_dropping_shortens_it)
{
    const std::vector<point_f> ring(polygon_3_points,
                                    polygon_3_points + polygon_3_vertex_count);
    const matrix_f identity;
    const double length = outline_length(ring, identity);
    const double split = outline_length(
        split_edges(polygon_3_points, polygon_3_vertex_count, 4), identity);
    const double kept = outline_length(
        every_kth_vertex(polygon_3_points, polygon_3_vertex_count, 8), identity);
    // Points added on the edges leave the length alone except for float rounding, hence a relative
    // tolerance instead of equality.
    EXPECT_NEAR(split / length, 1.0, 1e-5);
    EXPECT_LE(kept, length); // chords are never longer than the path they cut
}

TEST(fill_curve_points, scaled_about_fixes_the_centre_and_scales_distances_from_it)
{
    const matrix_f m = make_matrix(0.8f, 0.6f, -0.6f, 0.8f, 12.0f, -3.0f);
    const point_f centre = {320, 240};
    const matrix_f s = scaled_about(m, centre, 1.5f);
    auto map = [](const matrix_f& t, double x, double y, double& ox, double& oy) {
        ox = t.sx * x + t.shx * y + t.tx;
        oy = t.shy * x + t.sy * y + t.ty;
    };
    for (const point_f p : {point_f{0, 0}, point_f{100, 50}, point_f{-30, 400}}) {
        double mx, my, sx, sy;
        map(m, p.x, p.y, mx, my);
        map(s, p.x, p.y, sx, sy);
        // Compares offsets from the centre after mapping: where m gives x = 12, s has to give 320
        // + 1.5 * (12 - 320) = -142.
        EXPECT_NEAR(sx - centre.x, 1.5 * (mx - centre.x), 1e-3);
        EXPECT_NEAR(sy - centre.y, 1.5 * (my - centre.y), 1e-3);
    }
}

} // namespace
