#include "fillers/agg/agg_shape_builder.h"

#include <new>

#include "fillers/agg/agg_path.h"
#include "fillers/agg/solid_paint.h"

namespace {
bool has_points(const polygon_f& polygon)
{
    for (int32_t c = 0; c < polygon.contour_count; ++c) {
        if (polygon.vertex_counts[c] > 0) return true;
    }
    return false;
}
} // namespace

path_handle* agg_shape_builder::create_path(const polygon_f& polygon)
{
    agg_path* path = new (std::nothrow) agg_path(agg_path::empty_path_id);
    if (!path) return nullptr;
    if (!has_points(polygon)) return path;

    try {
        // Appends the separating stop unless the store is empty or already
        // ends with one.
        path->path_id = path_store->start_new_path();
        for (int32_t c = 0; c < polygon.contour_count; ++c) {
            const point_f* p = polygon.contours[c];
            const int32_t n = polygon.vertex_counts[c];
            if (n <= 0) continue;
            path_store->move_to(p[0].x, p[0].y);
            for (int32_t j = 1; j < n; ++j) {
                path_store->line_to(p[j].x, p[j].y);
            }
            // The last command is a vertex, so this always appends
            // end_poly|close.
            path_store->close_polygon();
        }
    } catch (const std::bad_alloc&) {
        // new[] in vertex_block_storage::allocate_block, under every
        // path_storage append; the storage stays sound (it counts a block
        // or vertex only once it is allocated).
        delete path;
        return nullptr;
    }
    return path;
}

paint_handle* agg_shape_builder::create_paint(argb_color color)
{
    return new (std::nothrow) solid_paint(color);
}
