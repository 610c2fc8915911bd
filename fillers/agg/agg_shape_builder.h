// agg_shape_builder: stores harness polygons as AGG path commands in an
// agg_filler's path store, once, before any timing.
//
// Calling order (driven by build_test_case): begin, then create_path /
// create_paint per shape, then end; begin and end carry no state, so one
// builder serves any number of test cases. The store is borrowed from the
// filler and only ever grows.
//
// Store layout, which agg_filler::fill relies on: polygons one after another
// in build order; each contour as one move_to, one line_to per further point
// and one end_poly|close; exactly one stop command between two polygons and
// none before the first. A polygon's id is the index of its first move_to, so
// iterating from it ends at the next stop or at the end of the store.
// Coordinates are the input floats widened to double, hence exact.
#ifndef FILLERS_AGG_AGG_SHAPE_BUILDER_H
#define FILLERS_AGG_AGG_SHAPE_BUILDER_H

#include <agg_path_storage.h>

#include "harness/interfaces.h"

class agg_shape_builder final : public shape_builder
{
public:
    explicit agg_shape_builder(agg::path_storage* store) : path_store(store) {}

    void begin() override {}

    // Returns a new agg_path, or null when memory runs out; the store may
    // then end with part of the polygon, which no handle refers to and which
    // leaves the layout of the other polygons as described above.
    // A contour with fewer than one point has no first point to move to and
    // is skipped. A polygon left with no stored contour gets
    // agg_path::empty_path_id and writes nothing, so it draws nothing and the
    // layout of the polygons around it is unchanged.
    path_handle* create_path(const polygon_f& polygon) override;

    // Returns a new solid_paint holding color unchanged, or null.
    paint_handle* create_paint(argb_color color) override;

    void end() override {}

private:
    agg::path_storage* path_store; // the filler's; not owned
};

#endif
