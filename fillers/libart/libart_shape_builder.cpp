/*
 * Writes a polygon as one array of libart path commands, sized exactly beforehand, with each
 * contour explicitly closed.
 */
#include "fillers/libart/libart_shape_builder.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "fillers/libart/libart_polygon_path.h"
#include "harness/bgra_solid_paint.h"

path_handle* libart_shape_builder::create_path(const polygon_f& polygon)
{
    // Each contour adds its closing point; one END ends them all.
    const polygon_size counted = measure_polygon(polygon);
    // A triangle and a square take 7 + 2 + 1 = 10 entries; 64 bits let the limit be tested before
    // allocating.
    const int64_t size = counted.points + counted.contours + 1;
    // libart counts points in an int.
    if (size > INT32_MAX) return nullptr;

    libart_polygon_path* path = new (std::nothrow) libart_polygon_path;
    if (!path) return nullptr;
    path->vpath = new (std::nothrow) ArtVpath[size_t(size)];
    if (!path->vpath) {
        delete path;
        return nullptr;
    }
    ArtVpath* out = path->vpath;
    // Capturing out by reference makes each contour continue where the last stopped; p[0] is
    // readable because empty contours are skipped.
    for_each_contour(polygon, [&out](const point_f* p, int32_t n) {
        for (int32_t j = 0; j < n; ++j)
            *out++ = {j == 0 ? ART_MOVETO : ART_LINETO, p[j].x, p[j].y};
        *out++ = {ART_LINETO, p[0].x, p[0].y};
    });
    *out = {ART_END, 0, 0};
    return path;
}

paint_handle* libart_shape_builder::create_paint(argb_color color)
{
    return new (std::nothrow) bgra_solid_paint(color);
}
