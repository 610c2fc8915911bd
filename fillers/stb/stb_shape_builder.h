// stb_shape_builder: copies harness polygons into the point arrays an
// stb_filler draws from, once, before any timing.
//
// Calling order (driven by build_test_case): begin, then create_path /
// create_paint per shape, then end; begin and end carry no state. Every path
// built also grows the filler's per-fill vertex array to the path's size, so
// fill itself allocates only inside stb_truetype. The filler is borrowed.
#ifndef FILLERS_STB_STB_SHAPE_BUILDER_H
#define FILLERS_STB_STB_SHAPE_BUILDER_H

#include "fillers/stb/stb_filler.h"
#include "harness/interfaces.h"

class stb_shape_builder final : public shape_builder
{
public:
    explicit stb_shape_builder(stb_filler* f) : owner(f) {}

    void begin() override {}

    // Returns a new stb_polygon_path, or null when memory runs out.
    // Coordinates are kept as given; contours without a point are left out.
    path_handle* create_path(const polygon_f& polygon) override;

    // Returns a new bgra_solid_paint, or null.
    paint_handle* create_paint(argb_color color) override;

    void end() override {}

private:
    stb_filler* owner; // not owned
};

#endif
