// The statistics functions on tiny hand-made rings whose answers are worked
// out by hand (y down: a ring running right along its top edge is clockwise
// on screen and has a positive shoelace sum).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "polygons/polygon_test_set.h"
#include "tools/polygon_stats.h"
#include "tools/polygon_stats_table.h"

namespace {

typedef std::vector<point_f> ring;

const ring square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
const ring reversed_square = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}};
const ring square_twice = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0},
                           {4, 0}, {4, 4}, {0, 4}, {0, 0}};
const ring square_thrice = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4},
                            {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
// Repeated vertex at index 2, out-and-back spike (4,4) (6,5) (4,4).
const ring spiked_square = {{0, 0}, {4, 0}, {4, 0}, {4, 4},
                            {6, 5}, {4, 4}, {0, 4}, {0, 0}};
// Crossing at (1, 1): left triangle winds +1, right triangle -1.
const ring bowtie = {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {0, 0}};
// Five points joined every second one; the inner pentagon has depth 2.
const ring pentagram = {{5, 0}, {8, 10}, {0, 4}, {10, 4}, {2, 10}, {5, 0}};
// Square A, bridge out to (5, 2), square B over [1,5] x [2,6], bridge back.
// B overlaps A on [1,4] x [2,4]; each bridge crosses A's right edge.
const ring chained_squares = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {5, 2},
                              {5, 6}, {1, 6}, {1, 2}, {5, 2}, {0, 0}};
// Outline B closes at (5, 2) but the ring goes on to (1, 1), not back.
const ring unbridged = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {5, 2},
                        {5, 6}, {1, 6}, {1, 2}, {5, 2}, {1, 1}, {0, 0}};
const ring open_square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};

std::vector<int32_t> flagged(const std::vector<uint8_t>& flags)
{
    std::vector<int32_t> out;
    for (size_t k = 0; k < flags.size(); ++k)
        if (flags[k]) out.push_back(int32_t(k));
    return out;
}

struct structure_case
{
    const char* name;
    const ring& points;
    bool closed;
    bool chained;
    std::vector<int32_t> outline_vertices;
    int32_t visits, distinct, repeated, spikes;
    std::vector<int32_t> bridges;
};

TEST(ring_structure, outlines_bridges_and_degenerate_vertices)
{
    const structure_case cases[] = {
        {"square", square, true, true, {5}, 2, 4, 0, 0, {}},
        {"spiked square", spiked_square, true, true, {8}, 2, 5, 1, 1, {}},
        {"chained squares", chained_squares, true, true, {5, 5}, 3, 8, 0, 0, {4, 9}},
        {"unbridged", unbridged, true, false, {5}, 3, 9, 0, 0, {}},
        {"open square", open_square, false, false, {}, 1, 4, 0, 0, {}},
    };
    for (const structure_case& c : cases) {
        SCOPED_TRACE(c.name);
        const ring_structure r =
            analyse_ring_structure(c.points.data(), int32_t(c.points.size()));
        EXPECT_EQ(r.closed, c.closed);
        EXPECT_EQ(r.chained, c.chained);
        EXPECT_EQ(r.outline_vertices, c.outline_vertices);
        EXPECT_EQ(r.first_vertex_visits, c.visits);
        EXPECT_EQ(r.distinct_positions, c.distinct);
        EXPECT_EQ(r.repeated_vertices, c.repeated);
        EXPECT_EQ(r.spikes, c.spikes);
        if (c.chained) {
            EXPECT_EQ(flagged(r.bridge), c.bridges);
        }
    }
}

TEST(ring_structure, spike_legs_are_the_two_edges_out_and_back)
{
    const ring_structure r =
        analyse_ring_structure(spiked_square.data(), int32_t(spiked_square.size()));
    EXPECT_EQ(flagged(r.spike_leg), (std::vector<int32_t>{3, 4}));
}

struct area_case
{
    const char* name;
    const ring& points;
    double depth_1, depth_2, depth_3, opposite, non_zero, even_odd, shoelace;
};

TEST(winding_areas, area_by_depth_and_rule)
{
    // Pentagram: inner pentagon 9711/980 px², outer points 42 - 2 × that.
    const double star_inner = 9711.0 / 980.0, star_outer = 42.0 - 2.0 * star_inner;
    const area_case cases[] = {
        {"square", square, 16, 0, 0, 0, 16, 16, 32},
        {"reversed square", reversed_square, 16, 0, 0, 16, 16, 16, -32},
        {"square twice", square_twice, 0, 16, 0, 0, 16, 0, 64},
        {"square thrice", square_thrice, 0, 0, 16, 0, 16, 16, 96},
        {"spiked square", spiked_square, 16, 0, 0, 0, 16, 16, 32},
        {"bowtie", bowtie, 2, 0, 0, 1, 2, 2, 0},
        {"pentagram", pentagram, star_outer, star_inner, 0, 0, star_outer + star_inner,
         star_outer, 84},
        {"chained squares", chained_squares, 20, 6, 0, 0, 26, 20, 64},
    };
    for (const area_case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = int32_t(c.points.size());
        const winding_areas a = measure_winding_areas(c.points.data(), n);
        // Rows are sampled 64 per pixel; only strips holding a vertex or a
        // crossing deviate, by far less than this.
        const double tol = 2e-3;
        EXPECT_NEAR(a.at_depth(1), c.depth_1, tol);
        EXPECT_NEAR(a.at_depth(2), c.depth_2, tol);
        EXPECT_NEAR(a.at_depth(3), c.depth_3, tol);
        EXPECT_NEAR(a.at_depth(4), 0.0, tol);
        EXPECT_NEAR(a.opposite, c.opposite, tol);
        EXPECT_NEAR(a.non_zero, c.non_zero, tol);
        EXPECT_NEAR(a.even_odd, c.even_odd, tol);
        EXPECT_NEAR(shoelace_sum(c.points.data(), n), c.shoelace, 1e-9);
    }
}

TEST(winding_areas, clip_keeps_only_the_part_inside)
{
    // 100 x 100 square over the image's bottom-right corner: 40 x 80 inside.
    const std::vector<point_d> corner = {
        {600, 400}, {700, 400}, {700, 500}, {600, 500}, {600, 400}};
    const clip_rect image = {0, 0, image_width, image_height};
    EXPECT_DOUBLE_EQ(measure_winding_areas(corner).non_zero, 10000.0);
    EXPECT_DOUBLE_EQ(measure_winding_areas(corner, &image).non_zero, 3200.0);
}

// Bowtie with sides cut into unit steps, so that its one crossing (edge 0
// with edge 9, 18 edges in all) lies 9 edges apart either way round.
const ring long_bowtie = {{0, 0}, {8, 8}, {8, 7}, {8, 6}, {8, 5}, {8, 4}, {8, 3},
                          {8, 2}, {8, 1}, {8, 0}, {0, 8}, {0, 7}, {0, 6}, {0, 5},
                          {0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}};
// Touches without crossing: an edge ending inside another edge, and edges
// running back along each other.
const ring t_junction = {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}, {0, 0}};
const ring collinear_overlap = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 1}, {0, 3}, {0, 0}};

struct crossing_case
{
    const char* name;
    const ring& points;
    int64_t pairs, with_bridge, within_5, within_1000;
};

TEST(crossings, proper_crossings_and_their_breakdowns)
{
    // Chained squares: A's right edge (1) meets B's top (8) and both bridges
    // (4, 9); A's bottom (2) meets B's left (7). Around the ring of 10 edges
    // all four pairs lie at most 5 apart (1 and 9 are 2 apart).
    const crossing_case cases[] = {
        {"square", square, 0, 0, 0, 0},
        {"bowtie", bowtie, 1, 0, 1, 1},
        {"pentagram", pentagram, 5, 0, 5, 5},
        {"chained squares", chained_squares, 4, 2, 4, 4},
        {"long bowtie", long_bowtie, 1, 0, 0, 1},
        {"t junction", t_junction, 0, 0, 0, 0},
        {"collinear overlap", collinear_overlap, 0, 0, 0, 0},
        {"spiked square", spiked_square, 0, 0, 0, 0},
    };
    for (const crossing_case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = int32_t(c.points.size());
        const ring_structure r = analyse_ring_structure(c.points.data(), n);
        const crossing_counts x = count_crossings(c.points.data(), n, r.bridge);
        EXPECT_EQ(x.pairs, c.pairs);
        EXPECT_EQ(x.with_bridge, c.with_bridge);
        EXPECT_EQ(x.within_5, c.within_5);
        EXPECT_EQ(x.within_1000, c.within_1000);
    }
}

TEST(crossings, coordinates_off_the_fixed_grid_still_count)
{
    // 0.1 is not a multiple of 2^-24, so the long double path decides.
    const ring small_bowtie = {
        {0.1f, 0.1f}, {0.3f, 0.3f}, {0.3f, 0.1f}, {0.1f, 0.3f}, {0.1f, 0.1f}};
    EXPECT_EQ(count_crossings(small_bowtie.data(), 5, {}).pairs, 1);
}

// Plain reference: every pair of edges, orientation in double (exact for
// the small integer coordinates used with it).
int64_t crossings_by_every_pair(const ring& p)
{
    auto orient = [](const point_f& a, const point_f& b, const point_f& c) {
        const double v = (double(b.x) - a.x) * (double(c.y) - a.y) -
                         (double(b.y) - a.y) * (double(c.x) - a.x);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    int64_t count = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        for (size_t j = i + 1; j + 1 < p.size(); ++j) {
            const int o1 = orient(p[i], p[i + 1], p[j]),
                      o2 = orient(p[i], p[i + 1], p[j + 1]);
            const int o3 = orient(p[j], p[j + 1], p[i]),
                      o4 = orient(p[j], p[j + 1], p[i + 1]);
            count += o1 * o2 < 0 && o3 * o4 < 0;
        }
    return count;
}

TEST(crossings, grid_search_matches_every_pair_on_scrambled_rings)
{
    // Random integer vertices: many shared points, collinear runs and long
    // edges over many cells, the cases a grid miscounts first.
    for (uint32_t seed : {1u, 7u, 12345u}) {
        uint32_t state = seed;
        auto next = [&state](uint32_t range) {
            state = state * 1664525u + 1013904223u;
            return float((state >> 8) % range);
        };
        ring p;
        for (int k = 0; k < 300; ++k)
            p.push_back(k % 50 == 0 ? point_f{next(200), next(200)}
                                    : point_f{next(40), next(40)});
        p.push_back(p[0]);
        SCOPED_TRACE(seed);
        EXPECT_EQ(count_crossings(p.data(), int32_t(p.size()), {}).pairs,
                  crossings_by_every_pair(p));
    }
}

struct edge_case
{
    const char* name;
    ring points;
    double median, longest;
    int32_t longest_edge;
};

TEST(edge_lengths, median_ignores_zero_edges_and_longest_is_first_found)
{
    const edge_case cases[] = {
        // Non-zero lengths 1 3 4 4 4; with the zero edge the median would be 3.5.
        {"odd", {{0, 0}, {1, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}, {0, 0}}, 4.0, 4.0, 2},
        // Lengths 4 1 4 1: the two middle ones average.
        {"even", {{0, 0}, {4, 0}, {4, 1}, {0, 1}, {0, 0}}, 2.5, 4.0, 0},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.name);
        const edge_length_stats s =
            measure_edge_lengths(c.points.data(), int32_t(c.points.size()));
        EXPECT_DOUBLE_EQ(s.median_non_zero, c.median);
        EXPECT_DOUBLE_EQ(s.longest, c.longest);
        EXPECT_EQ(s.longest_edge, c.longest_edge);
    }
}

TEST(merging, greedy_against_the_last_kept_vertex)
{
    struct
    {
        const char* name;
        ring points;
        int32_t kept;
    } cases[] = {
        // The closing repetition of vertex 0 always merges into it.
        {"square", square, 4},
        // 0.06 steps: 0.12 is 0.12 from the last kept vertex 0 and stays.
        {"creeping",
         {{0, 0}, {0.06f, 0}, {0.12f, 0}, {0.18f, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}},
         5},
        // (0, 0.05) survives the pass, then merges into vertex 0 at the close.
        {"near close",
         {{0, 0}, {0.05f, 0}, {4, 0}, {4, 0.05f}, {4, 4}, {0, 4}, {0, 0.05f}, {0, 0}},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(merged_vertex_count(c.points.data(), int32_t(c.points.size()), 0.1),
                  c.kept);
    }
}

TEST(shares, coincident_triples_and_short_edges)
{
    // Three runs of three points 2^-20 and 2^-19 px apart, one lone vertex,
    // the closing one: 9 of 11 vertices in triples, 6 of 10 edges tiny.
    const float a = 0x1p-20f, b = 0x1p-19f;
    const ring triples = {{1, 1}, {1 + a, 1}, {1 + b, 1}, {3, 1}, {3, 1 + a}, {3, 1 + b},
                          {3, 3}, {3 - a, 3}, {3 - b, 3}, {1, 3}, {1, 1}};
    const int32_t n = int32_t(triples.size());
    EXPECT_DOUBLE_EQ(coincident_triple_share(triples.data(), n, 1e-5), 9.0 / 11.0);
    EXPECT_DOUBLE_EQ(short_edge_share(triples.data(), n, 0.001), 6.0 / 10.0);
    EXPECT_DOUBLE_EQ(short_edge_share(triples.data(), n, 2.5), 1.0);
}

TEST(stroke_width, twice_the_area_over_the_band_outline)
{
    // Square: 2 × 16 / 16. Spike legs and bridges are not band outline.
    const struct
    {
        const char* name;
        const ring& points;
    } cases[] = {{"square", square},
                 {"spiked square", spiked_square},
                 {"chained squares", chained_squares}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t n = int32_t(c.points.size());
        const ring_structure r = analyse_ring_structure(c.points.data(), n);
        EXPECT_DOUBLE_EQ(stroke_width(c.points.data(), n, r), 2.0);
    }
}

TEST(placement, first_run_shifts_later_runs_turn_clockwise_about_the_pivot)
{
    const matrix_f m0 = polygon_test_matrix(0);
    EXPECT_EQ(m0.sx, 1.0f);
    EXPECT_EQ(m0.shy, 0.0f);
    EXPECT_EQ(m0.shx, 0.0f);
    EXPECT_EQ(m0.sy, 1.0f);
    EXPECT_EQ(m0.tx, 5.0f);
    EXPECT_EQ(m0.ty, 5.0f);

    // Run 200: 0.2 rad, offset (23, 5) up to float rounding of the sums.
    const ring probes = {{110, 110}, {210, 110}};
    const std::vector<point_d> moved =
        transform_ring(probes.data(), 2, polygon_test_matrix(200));
    EXPECT_NEAR(moved[0].x, 133.0, 1e-3);
    EXPECT_NEAR(moved[0].y, 115.0, 1e-3);
    EXPECT_NEAR(moved[1].x, 133.0 + 100.0 * std::cos(0.2), 1e-3);
    EXPECT_NEAR(moved[1].y, 115.0 + 100.0 * std::sin(0.2), 1e-3);

    const box_d box = bounding_box(transform_ring(square.data(), 5, m0));
    EXPECT_EQ(box.x0, 5.0);
    EXPECT_EQ(box.y0, 5.0);
    EXPECT_EQ(box.x1, 9.0);
    EXPECT_EQ(box.y1, 9.0);
}

TEST(figure_table, tolerances_accept_and_reject_at_their_bounds)
{
    const float target = 107.89309f;
    const float next = std::nextafter(target, 200.0f);
    const struct
    {
        tolerance_kind kind;
        figure_value target;
        double allowance;
        figure_value measured;
        bool pass;
    } cases[] = {
        {tolerance_kind::exact, {{target, 1.0}, 2}, 0, {{target, 1.0}, 2}, true},
        {tolerance_kind::exact, {{target, 1.0}, 2}, 0, {{next, 1.0}, 2}, false},
        {tolerance_kind::relative, {{100, 0}, 1}, 0.1, {{110, 0}, 1}, true},
        {tolerance_kind::relative, {{100, 0}, 1}, 0.1, {{89, 0}, 1}, false},
        {tolerance_kind::factor, {{3e-5, 0}, 1}, 3.0, {{1.1e-5, 0}, 1}, true},
        {tolerance_kind::factor, {{3e-5, 0}, 1}, 3.0, {{9.5e-5, 0}, 1}, false},
        {tolerance_kind::absolute, {{8.8, 419.9}, 2}, 0.5, {{9.2, 419.5}, 2}, true},
        {tolerance_kind::absolute, {{8.8, 419.9}, 2}, 0.5, {{9.2, 420.5}, 2}, false},
        {tolerance_kind::below, {{0, 0}, 1}, 1.0, {{0.99, 0}, 1}, true},
        {tolerance_kind::below, {{0, 0}, 1}, 1.0, {{1.0, 0}, 1}, false},
        {tolerance_kind::relative, {{100, 0}, 1}, 0.1, {{NAN, 0}, 1}, false},
    };
    for (const auto& c : cases) {
        const figure_row row = {1,          figure_id::longest_edge, 0, c.target, c.kind,
                                c.allowance};
        EXPECT_EQ(figure_passes(row, c.measured), c.pass)
            << format_tolerance(row) << " target " << format_figure_value(row, c.target)
            << " measured " << format_figure_value(row, c.measured);
    }
}

} // namespace
