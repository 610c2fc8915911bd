// cairo_shape_builder: turns harness polygons into cairo_path_t arrays and
// colours into solid patterns, once, before any timing.
//
// Calling order (driven by build_test_case): begin, then create_path /
// create_paint per shape, then end; it keeps no state but the size of the
// largest polygon it made, so one builder serves any number of test cases and any number
// of cairo_filler objects.
#ifndef FILLERS_CAIRO_CAIRO_SHAPE_BUILDER_H
#define FILLERS_CAIRO_CAIRO_SHAPE_BUILDER_H

#include <cstdint>

#include "harness/interfaces.h"

class cairo_shape_builder final : public shape_builder
{
public:
    void begin() override {}

    // Returns a new cairo_polygon_path, or null when memory runs out.
    // Contours without a point are left out.
    path_handle* create_path(const polygon_f& polygon) override;

    // Returns a new cairo_solid_paint (the colour made opaque), or null.
    paint_handle* create_paint(argb_color color) override;

    void end() override {}

    // Vertices of the largest polygon made into a path so far: what the
    // kit's check before a fill scales with.
    int64_t largest_vertex_count() const { return largest_vertices; }

private:
    int64_t largest_vertices = 0;
};

#endif
