// multi_shape_builder: builds every shape once through each filler's own
// builder and returns composite handles (multi_path, multi_paint) holding
// one part per builder, in the builder's order.
//
// Calling order as for any shape_builder; begin and end are passed to every
// part. The part builders are borrowed. On a null result from any part, what
// was made for that shape is deleted once and null is returned.
#ifndef FILLERS_MULTI_MULTI_SHAPE_BUILDER_H
#define FILLERS_MULTI_MULTI_SHAPE_BUILDER_H

#include "fillers/multi/multi_handles.h"
#include "harness/interfaces.h"

class multi_shape_builder final : public shape_builder
{
public:
    // count part builders; parts past multi_max_parts are not kept.
    multi_shape_builder(shape_builder* const* builders, int32_t count);

    void begin() override;
    path_handle* create_path(const polygon_f& polygon) override;
    paint_handle* create_paint(argb_color color) override;
    void end() override;

private:
    shape_builder* parts[multi_max_parts] = {};
    int32_t part_count = 0;
};

#endif
