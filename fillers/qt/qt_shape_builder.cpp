#include "fillers/qt/qt_shape_builder.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "fillers/qt/qt_polygon_path.h"
#include "fillers/qt/qt_solid_paint.h"

path_handle* qt_shape_builder::create_path(const polygon_f& polygon)
{
    qt_polygon_path* path = nullptr;
    try {
        path = new (std::nothrow) qt_polygon_path;
        if (!path) return nullptr;
        int64_t elements = 0, vertices = 0;
        for (int32_t c = 0; c < polygon.contour_count; ++c)
            if (polygon.vertex_counts[c] > 0) {
                vertices += polygon.vertex_counts[c];
                elements += int64_t(polygon.vertex_counts[c]) + 1;
            }
        if (elements > INT32_MAX) {
            delete path;
            return nullptr;
        }
        // QPainterPath::reserve allocates through QArrayData, which in this
        // Qt (QtGui built without exceptions) dereferences a failed malloc
        // instead of throwing: the same size is asked of malloc first, and
        // given back, so that a refusal ends here as null.
        void* room = std::malloc(size_t(elements + 1) * sizeof(QPainterPath::Element));
        if (!room) {
            delete path;
            return nullptr;
        }
        std::free(room);
        path->path.reserve(int(elements));
        for (int32_t c = 0; c < polygon.contour_count; ++c) {
            const point_f* p = polygon.contours[c];
            const int32_t n = polygon.vertex_counts[c];
            if (n <= 0) continue;
            path->path.moveTo(p[0].x, p[0].y);
            for (int32_t j = 1; j < n; ++j) path->path.lineTo(p[j].x, p[j].y);
            path->path.closeSubpath();
        }
        largest_vertices = std::max(largest_vertices, vertices);
        return path;
    } catch (...) {
        delete path;
        return nullptr;
    }
}

paint_handle* qt_shape_builder::create_paint(argb_color color)
{
    try {
        return new (std::nothrow) qt_solid_paint(
            QColor(int((color >> 16) & 255), int((color >> 8) & 255), int(color & 255)));
    } catch (...) {
        return nullptr;
    }
}
