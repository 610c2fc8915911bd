/*
 * Flattens a polygon into one packed point array with inclusive contour ends, and makes sure the
 * filler's scratch arrays can hold it before any fill.
 */
#include "fillers/freetype/freetype_shape_builder.h"

#include <new>

#include "fillers/freetype/freetype_polygon_path.h"
#include "harness/bgra_solid_paint.h"

path_handle* freetype_shape_builder::create_path(const polygon_f& polygon)
{
    const polygon_size size = measure_polygon(polygon);
    freetype_polygon_path* path = new (std::nothrow) freetype_polygon_path;
    if (!path) return nullptr;
    if (!allocate_contour_arrays(size, path->points, path->contour_ends) ||
        !owner->reserve(int32_t(size.points), size.contours)) {
        // The path's destructor frees whatever arrays it already holds.
        delete path;
        return nullptr;
    }

    int32_t at = 0;
    for_each_contour(polygon, [&](const point_f* p, int32_t n) {
        for (int32_t j = 0; j < n; ++j) path->points[at++] = p[j];
        // Inclusive end: contours of 4 and 3 points give 3 and 6.
        path->contour_ends[path->contour_count++] = at - 1;
    });
    path->point_count = at;
    return path;
}

paint_handle* freetype_shape_builder::create_paint(argb_color color)
{
    return new (std::nothrow) bgra_solid_paint(color);
}
