// Geometry and colour vocabulary shared by the harness and every filler.
//
// Units: pixels of the 640 x 480 offscreen image, x to the right, y down,
// 32-bit floats throughout. Fillers widen to their own precision internally.
#ifndef HARNESS_GEOMETRY_H
#define HARNESS_GEOMETRY_H

#include <cstdint>
#include <new>

// The benchmark's offscreen image, the one every test is drawn for [pixels].
constexpr int32_t benchmark_image_width = 640;
constexpr int32_t benchmark_image_height = 480;

// One vertex. Arrays of point_f are packed x, y, x, y, ... with no padding,
// which is how the built-in polygon data sets are laid out.
struct point_f
{
    float x;
    float y;
};
static_assert(sizeof(point_f) == 8, "point_f must pack to two floats");

// A point in double precision, as fillers and tools widen geometry to it.
struct point_d
{
    double x;
    double y;
};

// A polygon of contour_count contours; contour i has vertex_counts[i] points
// starting at contours[i]. Every contour is closed implicitly (last point
// back to first). The record and its arrays are borrowed: a shape builder
// copies what it needs and keeps no reference.
struct polygon_f
{
    const point_f* const* contours;
    const int32_t* vertex_counts;
    int32_t contour_count;
};

// How much a polygon holds: its points and its contours of at least one
// point (builders skip contours whose count is below 1).
struct polygon_size
{
    int64_t points;
    int32_t contours;
};
polygon_size measure_polygon(const polygon_f& polygon);

// Calls visit(points, count) for every contour of at least one point, in
// order: the contours measure_polygon counts and builders copy.
template <class Visitor> void for_each_contour(const polygon_f& polygon, Visitor visit)
{
    for (int32_t c = 0; c < polygon.contour_count; ++c)
        if (polygon.vertex_counts[c] > 0)
            visit(polygon.contours[c], polygon.vertex_counts[c]);
}

// Arrays for a packed copy of a polygon of this size (measure_polygon):
// points[] with room for every point and per_contour[] with one entry per
// contour for_each_contour visits (at least one entry each, so an empty
// polygon still gets arrays). False when the points would not fit an
// int32_t count or memory ran out; what was made is left in the pointers
// for the caller's owner to delete.
template <class point_type>
bool allocate_contour_arrays(const polygon_size& size, point_type*& points,
                             int32_t*& per_contour)
{
    if (size.points > INT32_MAX) return false;
    points = new (std::nothrow) point_type[size.points > 0 ? size.points : 1];
    per_contour = new (std::nothrow) int32_t[size.contours > 0 ? size.contours : 1];
    return points && per_contour;
}

// 2 x 3 affine transform, field order and meaning as agg::trans_affine:
// (x, y) -> (sx*x + shx*y + tx, shy*x + sy*y + ty).
struct matrix_f
{
    float sx = 1.0f;
    float shy = 0.0f;
    float shx = 0.0f;
    float sy = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    // this = this followed by other: the result maps a point as this would,
    // then as other would. Products are formed in double and each element is
    // rounded to float once, when stored. other must not alias this.
    void multiply(const matrix_f& other);
};

// A matrix from its six elements, in field order.
inline matrix_f make_matrix(float sx, float shy, float shx, float sy, float tx, float ty)
{
    matrix_f m;
    m.sx = sx;
    m.shy = shy;
    m.shx = shx;
    m.sy = sy;
    m.tx = tx;
    m.ty = ty;
    return m;
}

// Fill rule byte. The harness passes it through unchanged; a filler decides
// what values other than these two mean.
typedef uint8_t fill_rule;
enum : fill_rule {
    rule_even_odd = 0,
    rule_non_zero = 1,
};

// Colour word: alpha in bits 24..31, then red, green, blue in the low byte.
typedef uint32_t argb_color;

#endif
