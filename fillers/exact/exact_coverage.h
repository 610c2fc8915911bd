// exact_coverage: the exact area of the filled part of every pixel of an
// image, for one polygon under one fill rule, in double precision and with
// no sampling. The reference the anti-aliased fillers are measured against.
//
// Calling order: construct; call compute any number of times; after a true
// return coverage() holds the result until the next compute.
//
// Ownership: owns every buffer; buffers keep their largest size between
// calls, so repeated computes of similar polygons allocate nothing.
//
// Units: pixels, x right, y down. Pixel (c, r) is the square
// [c, c+1] x [r, r+1]; its coverage is the area of the part of that square
// where the rule holds for the winding number, in square pixels (0..1).
//
// Unlike a rasterizer that sums signed area over a pixel and applies the
// rule to the sum, the rule here is applied to each region of constant
// winding inside the pixel, so pixels where edges cross, where spikes or
// coincident edges lie, or where overlapping strokes meet, come out exact.
// Method, per pixel row [r, r+1]: every edge reaching the row is clipped to
// it; between consecutive end-point heights, the pairs of edges whose order
// by x differs at the two heights are exactly the pairs that cross, which
// cuts the row into slabs free of crossings. In a slab the edges are sorted
// by x and walked left to right summing their windings; an edge where the
// rule switches on (off) bounds the filled set on its left (right) and adds
// (subtracts) the area right of it within each column. An edge keeps its
// role over many slabs and is accumulated once per run of equal role.
// Accuracy: exact but for double rounding, which grows with the coordinates'
// magnitude: an edge from a vertex M pixels away errs by about 1e-16 M per
// pixel (1e-10 at a million pixels).
#ifndef FILLERS_EXACT_EXACT_COVERAGE_H
#define FILLERS_EXACT_EXACT_COVERAGE_H

#include <cstdint>

#include "harness/geometry.h"

// One vertex in double [pixels].
class exact_coverage
{
public:
    // Coordinates whose magnitude exceeds this could overflow a difference.
    static constexpr double coordinate_limit = 1e300;

    exact_coverage() = default;
    ~exact_coverage();
    exact_coverage(const exact_coverage&) = delete;
    exact_coverage& operator=(const exact_coverage&) = delete;

    // points holds ring_count rings one after another, ring i of
    // ring_sizes[i] points, each closed implicitly (last point back to
    // first); rings of fewer than two points, and non-positive sizes, add
    // nothing. Rule 1 fills where the winding is non-zero, any other value
    // where it is odd. Geometry outside the width x height image is clipped
    // away, never wrapped, and still counts for the winding inside.
    //
    // A polygon with a coordinate that is not finite or beyond
    // coordinate_limit draws nothing: true, every coverage 0. A width or
    // height below 1 gives an empty image (true). False when memory runs
    // out or the rings hold more than INT32_MAX points; coverage() is then
    // unspecified.
    bool compute(const point_d* points, const int32_t* ring_sizes, int32_t ring_count,
                 int width, int height, fill_rule rule);

    // width() x height() values, row r at r * width(); null before the first
    // successful compute of a non-empty image.
    const double* coverage() const { return cells_out; }
    // After a true return, every row outside [first_row(), end_row()) is 0:
    // the rows some edge of the polygon reaches. Each compute costs those
    // rows and the previous compute's, so a small polygon costs little
    // however large the image.
    int32_t first_row() const { return band_begin; }
    int32_t end_row() const { return band_end; }
    int width() const { return image_width; }
    int height() const { return image_height; }

private:
    // An edge of the polygon oriented downwards; horizontal edges are never
    // stored. winding is +1 when the ring runs down the edge, -1 when up.
    struct edge
    {
        double x_top, y_top, x_bottom, y_bottom;
        int32_t winding;
    };

    // An edge's part within the current row and its accumulation run: the
    // role (+1 left boundary of the filled set, -1 right boundary, 0 none)
    // it has held since run_start.
    struct strip_edge
    {
        double y_low, y_high;
        double run_start;
        // x at height x_saved_at, kept from the slab before, whose foot is
        // the next slab's top [pixels]; x_saved_at is NaN until then.
        double x_saved, x_saved_at;
        int32_t edge;
        int32_t winding;
        int32_t run_role;
    };

    // A strip edge in a sorted list with its sort keys [pixels].
    struct keyed
    {
        double first, second;
        int32_t strip;
    };

    bool build_edges(const point_d* points, const int32_t* ring_sizes,
                     int32_t ring_count);
    bool bucket_rows();
    bool sweep_row(int32_t row);
    // Splits [y_a, y_b] at the crossings of the sorted active edges and walks
    // each slab; false when memory runs out.
    bool sweep_slabs(double y_a, double y_b);
    void walk(double y_start);
    // Walks active[begin, end) from y_start on, winding being the winding
    // left of active[begin].
    void walk(double y_start, int32_t begin, int32_t end, int32_t winding);
    void end_run(strip_edge& s, double y_end);
    // Adds role times the area right of the segment within each column.
    void accumulate(double x0, double y0, double x1, double y1, double role);
    static double x_at(const edge& e, double y);

    int image_width = 0;
    int image_height = 0;
    bool non_zero = false;

    edge* edges = nullptr;
    int64_t edge_capacity = 0;
    int32_t edge_count = 0;

    // Row r's edges are row_edges[row_first[r] .. row_first[r + 1]).
    int64_t* row_first = nullptr;
    int64_t row_first_capacity = 0;
    int32_t* row_edges = nullptr;
    int64_t row_edges_capacity = 0;

    strip_edge* strip = nullptr;
    int64_t strip_capacity = 0;
    double* heights = nullptr; // the row's end-point heights, sorted
    int64_t heights_capacity = 0;
    keyed* active = nullptr; // edges spanning the current slab, by x
    int64_t active_capacity = 0;
    keyed* scratch = nullptr; // the same edges sorted at the slab's foot
    int64_t scratch_capacity = 0;
    int32_t active_count = 0;
    double* crossings = nullptr; // heights where active edges cross
    int64_t crossings_capacity = 0;

    // One row's accumulation: area[c] is what column c gets from segments
    // inside it, cover[c] what every column from c on gets [square pixels].
    double* area = nullptr;
    int64_t area_capacity = 0;
    double* cover = nullptr;
    int64_t cover_capacity = 0;

    double* cells_out = nullptr;
    int64_t cells_capacity = 0;
    // Rows of the last successful compute that may be non-zero in
    // cells_out (after a failed one, every row).
    int32_t band_begin = 0, band_end = 0;
    int32_t dirty_begin = 0, dirty_end = INT32_MAX;
};

#endif
