/*
 * Copies a polygon's float contours into packed double rings, and a colour into a paint, each
 * returned as a new object.
 */
#include "fillers/exact/exact_shape_builder.h"

#include <new>

#include "fillers/exact/exact_polygon_path.h"
#include "fillers/exact/exact_solid_paint.h"

path_handle* exact_shape_builder::create_path(const polygon_f& polygon)
{
    exact_polygon_path* path = new (std::nothrow) exact_polygon_path;
    if (!path) return nullptr;
    if (!allocate_contour_arrays(measure_polygon(polygon), path->points, path->ring_sizes)) {
        delete path;
        return nullptr;
    }

    // at runs on across contours: contours of 3 and 4 points fill points[0] to points[6] and leave
    // ring_sizes as 3, 4.
    int32_t at = 0;
    for_each_contour(polygon, [&](const point_f* p, int32_t n) {
        for (int32_t j = 0; j < n; ++j) path->points[at++] = {p[j].x, p[j].y};
        path->ring_sizes[path->ring_count++] = n;
    });
    path->point_count = at;
    return path;
}

paint_handle* exact_shape_builder::create_paint(argb_color color)
{
    return new (std::nothrow) exact_solid_paint(color);
}
