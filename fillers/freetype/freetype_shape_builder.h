// freetype_shape_builder: copies harness polygons into the point arrays a
// freetype_filler draws from, once, before any timing.
//
// Calling order (driven by build_test_case): begin, then create_path /
// create_paint per shape, then end; begin and end carry no state. Every path
// built also grows the filler's per-fill scratch outline to the path's size,
// so fill allocates only for polygons drawn in bands, while their bands grow.
// The filler is borrowed, not owned.
#ifndef FILLERS_FREETYPE_FREETYPE_SHAPE_BUILDER_H
#define FILLERS_FREETYPE_FREETYPE_SHAPE_BUILDER_H

#include "fillers/freetype/freetype_filler.h"
#include "harness/interfaces.h"

class freetype_shape_builder final : public shape_builder
{
public:
    explicit freetype_shape_builder(freetype_filler* f) : owner(f) {}

    void begin() override {}

    // Returns a new freetype_polygon_path, or null when memory runs out.
    // Coordinates are kept as given; contours without a point are left out.
    path_handle* create_path(const polygon_f& polygon) override;

    // Returns a new bgra_solid_paint, or null.
    paint_handle* create_paint(argb_color color) override;

    void end() override {}

private:
    freetype_filler* owner; // not owned
};

#endif
