// qt_shape_builder: turns harness polygons into QPainterPath objects and
// colours into solid brushes, once, before any timing.
//
// Calling order (driven by build_test_case): begin, then create_path /
// create_paint per shape, then end; it keeps no state but the size of the
// largest polygon it made. Qt reports exhausted
// memory by throwing std::bad_alloc: both create operations catch it and
// return null, so no exception leaves the builder.
#ifndef FILLERS_QT_QT_SHAPE_BUILDER_H
#define FILLERS_QT_QT_SHAPE_BUILDER_H

#include <cstdint>

#include "harness/interfaces.h"

class qt_shape_builder final : public shape_builder
{
public:
    void begin() override {}

    // Returns a new qt_polygon_path (one closed subpath per contour with a
    // point, coordinates widened to qreal), or null.
    path_handle* create_path(const polygon_f& polygon) override;

    // Returns a new qt_solid_paint (the colour made opaque), or null.
    paint_handle* create_paint(argb_color color) override;

    void end() override {}

    // Vertices of the largest polygon made into a path so far: what the
    // kit's check before a fill scales with.
    int64_t largest_vertex_count() const { return largest_vertices; }

private:
    int64_t largest_vertices = 0;
};

#endif
