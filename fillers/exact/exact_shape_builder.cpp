#include "fillers/exact/exact_shape_builder.h"

#include <new>

#include "fillers/exact/exact_polygon_path.h"
#include "fillers/exact/exact_solid_paint.h"

path_handle* exact_shape_builder::create_path(const polygon_f& polygon)
{
    const polygon_size size = measure_polygon(polygon);
    const int64_t points = size.points;
    const int32_t rings = size.contours;
    if (points > INT32_MAX) return nullptr;

    exact_polygon_path* path = new (std::nothrow) exact_polygon_path;
    if (!path) return nullptr;
    path->points = new (std::nothrow) point_d[points > 0 ? points : 1];
    path->ring_sizes = new (std::nothrow) int32_t[rings > 0 ? rings : 1];
    if (!path->points || !path->ring_sizes) {
        delete path;
        return nullptr;
    }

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
