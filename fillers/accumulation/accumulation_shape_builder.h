// accumulation_shape_builder: copies harness polygons into accumulation_path
// handles for an accumulation_filler, once, before any timing.
//
// Calling order (driven by build_test_case): begin, then create_path /
// create_paint per shape, then end; begin and end carry no state. Every path
// built also grows the filler's per-fill vertex scratch to the path's size,
// so fill never allocates for vertices. The filler is borrowed, not owned.
#ifndef FILLERS_ACCUMULATION_ACCUMULATION_SHAPE_BUILDER_H
#define FILLERS_ACCUMULATION_ACCUMULATION_SHAPE_BUILDER_H

#include "fillers/accumulation/accumulation_filler.h"
#include "harness/interfaces.h"

class accumulation_shape_builder final : public shape_builder
{
public:
    explicit accumulation_shape_builder(accumulation_filler* f) : owner(f) {}

    void begin() override {}

    // Returns a new accumulation_path holding the points unchanged, or null
    // when memory runs out. Contours without a point are left out; any other
    // contour is kept whole, however degenerate.
    path_handle* create_path(const polygon_f& polygon) override;

    // Returns a new accumulation_paint, or null.
    paint_handle* create_paint(argb_color color) override;

    void end() override {}

private:
    accumulation_filler* owner; // not owned
};

#endif
