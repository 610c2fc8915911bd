// Structural and metric statistics of one polygon ring, as the data set
// tooling measures them.
//
// A ring is n vertices of point_f (image pixels, x right, y down). Edge k
// runs from vertex k to vertex k + 1, for k = 0 .. n - 2; the implicit edge
// from the last vertex back to the first is left out everywhere, because a
// closed ring repeats its first vertex and that edge has zero length.
// Positions are compared as float pairs with ==.
//
// Outlines are chained through the first vertex: outline 1 runs from vertex
// 0 to its first return to vertex 0's position; every further outline is
// reached by a bridge edge from that position to the outline's start s,
// runs to its first return to s, and is left by a bridge edge back to the
// first vertex's position.
#ifndef TOOLS_POLYGON_STATS_H
#define TOOLS_POLYGON_STATS_H

#include <cstdint>
#include <vector>

#include "harness/geometry.h"
#include "tools/polygon_stats_crossings.h"
#include "tools/polygon_stats_winding.h"

// How a ring is chained into outlines, and which edges are bridges.
struct ring_structure
{
    bool closed = false;  // last vertex == first vertex
    bool chained = false; // the whole ring parses as chained outlines
    // Vertices of each outline, its closing repetition included, in ring
    // order. When the parse breaks off, the outlines found before the break.
    std::vector<int32_t> outline_vertices;
    std::vector<uint8_t> bridge; // per edge: 1 when it is a bridge
    int32_t first_vertex_visits = 0;
    int32_t distinct_positions = 0;
    int32_t repeated_vertices = 0; // vertex k with k >= 1 equal to k - 1
    // Vertex k with vertex k + 2 equal to it and vertex k + 1 not: each
    // out-and-back counts once per such k (A B A B A holds three).
    int32_t spikes = 0;
    std::vector<uint8_t> spike_leg; // per edge: 1 when it is part of a spike
};

ring_structure analyse_ring_structure(const point_f* points, int32_t n);

// Vertices kept by one greedy pass along the ring: vertex 0 is kept, every
// later vertex is dropped when it lies closer than min_distance to the last
// kept one, and finally the last kept vertex is dropped too when it lies
// closer than min_distance to vertex 0 (the ring closes there).
int32_t merged_vertex_count(const point_f* points, int32_t n, double min_distance);

struct edge_length_stats
{
    double median_non_zero = 0.0; // mean of the two middle ones for an even count
    double longest = 0.0;
    int32_t longest_edge = -1; // index of the first longest edge
};

edge_length_stats measure_edge_lengths(const point_f* points, int32_t n);

// Fraction of the n - 1 edges whose length is below limit (zero-length
// edges included).
double short_edge_share(const point_f* points, int32_t n, double limit);

// Fraction of the n vertices that belong to at least one run of three
// consecutive vertices lying pairwise closer than limit.
double coincident_triple_share(const point_f* points, int32_t n, double limit);

// Sum of x(k)·y(k+1) − x(k+1)·y(k) over all edges, the closing one
// included: twice the signed area, positive for a ring that runs clockwise
// on screen (y down).
double shoelace_sum(const point_f* points, int32_t n);

// Band width of the strokes: twice the winding-weighted area (half the
// shoelace sum) over the length of the band's outline, that is of every
// edge that is neither a bridge nor a spike leg. For a band of width w and
// length L the outline is about 2L long and the area wL.
double stroke_width(const point_f* points, int32_t n, const ring_structure& structure);

// Bounding box of the ring after a transform.
struct box_d
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// The ring's vertices mapped by m in double precision, as a filler does.
std::vector<point_d> transform_ring(const point_f* points, int32_t n, const matrix_f& m);

box_d bounding_box(const std::vector<point_d>& points);

// Where the suite puts the ring at one run.
struct placement_stats
{
    int32_t iteration = 0;
    box_d box;
    double covered_outside = 0.0; // px² covered under non-zero outside the image
};

// Everything measured for one ring.
struct polygon_stats
{
    const point_f* points = nullptr; // borrowed: the ring measured
    int32_t vertex_count = 0;
    ring_structure structure;
    float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    int32_t merged_vertices = 0;
    edge_length_stats edges;
    crossing_counts crossings;
    winding_areas areas;
    double shoelace = 0.0;
    double width = 0.0;
    double triple_share = 0.0;      // runs of three within 1e-5 px
    double edges_below_0_001 = 0.0; // share of edges shorter than 0.001 px
    double edges_below_0_01 = 0.0;  // share of edges shorter than 0.01 px
    placement_stats placements[2];  // at a slot's first and last run
};

// Image the benchmark draws into, in pixels.
constexpr double image_width = benchmark_image_width;
constexpr double image_height = benchmark_image_height;

// n must be at least 1.
polygon_stats compute_polygon_stats(const point_f* points, int32_t n);

#endif
