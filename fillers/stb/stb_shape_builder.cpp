/*
 * Packs a polygon's contours into one point array plus a count per contour, and sizes the filler's
 * scratch array for it before the path is handed out.
 */
#include "fillers/stb/stb_shape_builder.h"

#include <new>

#include "fillers/stb/stb_polygon_path.h"
#include "harness/bgra_solid_paint.h"

path_handle* stb_shape_builder::create_path(const polygon_f& polygon)
{
    const polygon_size size = measure_polygon(polygon);
    stb_polygon_path* path = new (std::nothrow) stb_polygon_path;
    if (!path) return nullptr;
    // stb_truetype counts vertices in an int, as allocate_contour_arrays
    // requires.
    if (!allocate_contour_arrays(size, path->points, path->counts) ||
        !owner->reserve(int32_t(size.points))) {
        delete path;
        return nullptr;
    }

    // at runs on across contours: with 3 and then 4 points, they fill slots 0 to 2 and 3 to 6,
    // counts is {3, 4} and point_count 7.
    int32_t at = 0;
    for_each_contour(polygon, [&](const point_f* p, int32_t n) {
        for (int32_t j = 0; j < n; ++j) path->points[at++] = p[j];
        path->counts[path->contour_count++] = n;
    });
    path->point_count = at;
    return path;
}

paint_handle* stb_shape_builder::create_paint(argb_color color)
{
    return new (std::nothrow) bgra_solid_paint(color);
}
