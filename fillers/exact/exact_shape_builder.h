// exact_shape_builder: copies harness polygons into double rings for an
// exact_filler, once, before any timing.
//
// Calling order (driven by build_test_case): begin, then create_path /
// create_paint per shape, then end; begin and end carry no state, so one
// builder serves any number of test cases. The builder holds nothing.
#ifndef FILLERS_EXACT_EXACT_SHAPE_BUILDER_H
#define FILLERS_EXACT_EXACT_SHAPE_BUILDER_H

#include "harness/interfaces.h"

class exact_shape_builder final : public shape_builder
{
public:
    void begin() override {}

    // Returns a new exact_polygon_path, or null (nothing left allocated)
    // when memory runs out. The float coordinates widen to double exactly.
    // Contours without a point are left out.
    path_handle* create_path(const polygon_f& polygon) override;

    // Returns a new exact_solid_paint, or null.
    paint_handle* create_paint(argb_color color) override;

    void end() override {}
};

#endif
