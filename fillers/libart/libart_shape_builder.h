// libart_shape_builder: copies harness polygons into libart vector paths
// and colours into bgra_solid_paint, once, before any timing.
//
// Calling order (driven by build_test_case): begin, then create_path /
// create_paint per shape, then end; it keeps no state, so one builder serves
// any number of test cases and fillers.
#ifndef FILLERS_LIBART_LIBART_SHAPE_BUILDER_H
#define FILLERS_LIBART_LIBART_SHAPE_BUILDER_H

#include "harness/interfaces.h"

class libart_shape_builder final : public shape_builder
{
public:
    void begin() override {}

    // Returns a new libart_polygon_path, or null when memory runs out.
    // Contours without a point are left out.
    path_handle* create_path(const polygon_f& polygon) override;

    // Returns a new bgra_solid_paint, or null.
    paint_handle* create_paint(argb_color color) override;

    void end() override {}
};

#endif
