/*
 * Flattens each polygon into one exactly sized array, counting entries in a first pass and writing
 * them through an advancing cursor in a second, and turns colours into patterns. Both passes must
 * skip the same contours, or the writes would not match the count. A failure returns null with
 * whatever was already made released.
 */
#include "fillers/cairo/cairo_shape_builder.h"

#include <algorithm>
#include <climits>
#include <new>

#include "fillers/cairo/cairo_polygon_path.h"
#include "fillers/cairo/cairo_solid_paint.h"

namespace {

void put_header(cairo_path_data_t*& d, cairo_path_data_type_t type, int length)
{
    d->header.type = type;
    d->header.length = length;
    ++d;
}

void put_point(cairo_path_data_t*& d, cairo_path_data_type_t type, point_f p)
{
    // The length counts the header itself, so a header and one point make 2.
    put_header(d, type, 2);
    d->point.x = p.x;
    d->point.y = p.y;
    ++d;
}

} // namespace

path_handle* cairo_shape_builder::create_path(const polygon_f& polygon)
{
    // A contour of n points takes 2 n + 1 entries: a header and a point per
    // vertex, and the closing header.
    int64_t entries = 0, vertices = 0;
    for (int32_t c = 0; c < polygon.contour_count; ++c)
        if (polygon.vertex_counts[c] > 0) {
            vertices += polygon.vertex_counts[c];
            entries += 2 * int64_t(polygon.vertex_counts[c]) + 1;
        }
    // num_data is an int, so a larger count could not be stored. Contours of 3 and 4 points need 7
    // + 9 = 16 entries.
    if (entries > INT_MAX) return nullptr;

    cairo_polygon_path* path = new (std::nothrow) cairo_polygon_path;
    if (!path) return nullptr;
    // A polygon without points gives a valid path with null data, not a failure.
    if (entries == 0) return path;
    path->path.data = new (std::nothrow) cairo_path_data_t[entries];
    if (!path->path.data) {
        delete path;
        return nullptr;
    }
    path->path.num_data = int(entries);

    cairo_path_data_t* d = path->path.data;
    for (int32_t c = 0; c < polygon.contour_count; ++c) {
        const point_f* p = polygon.contours[c];
        const int32_t n = polygon.vertex_counts[c];
        if (n <= 0) continue;
        put_point(d, CAIRO_PATH_MOVE_TO, p[0]);
        for (int32_t j = 1; j < n; ++j) put_point(d, CAIRO_PATH_LINE_TO, p[j]);
        put_header(d, CAIRO_PATH_CLOSE_PATH, 1);
    }
    largest_vertices = std::max(largest_vertices, vertices);
    return path;
}

paint_handle* cairo_shape_builder::create_paint(argb_color color)
{
    // 0xFF8040 gives 1.0, about 0.502 and about 0.251.
    cairo_pattern_t* p =
        cairo_pattern_create_rgb(((color >> 16) & 255) / 255.0,
                                 ((color >> 8) & 255) / 255.0, (color & 255) / 255.0);
    if (cairo_pattern_status(p) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_destroy(p);
        return nullptr;
    }
    cairo_solid_paint* paint = new (std::nothrow) cairo_solid_paint(p);
    if (!paint) cairo_pattern_destroy(p);
    return paint;
}
