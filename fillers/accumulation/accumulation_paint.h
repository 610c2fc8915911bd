// accumulation_paint: the accumulation filler's paint handle, an opaque
// colour split into the bytes the row sweep blends.
//
// Made by accumulation_shape_builder::create_paint, owned by the test_case
// that holds it. The alpha byte of the harness colour is ignored: every
// paint is drawn opaque.
#ifndef FILLERS_ACCUMULATION_ACCUMULATION_PAINT_H
#define FILLERS_ACCUMULATION_ACCUMULATION_PAINT_H

#include <cstdint>

#include "harness/interfaces.h"

class accumulation_paint final : public paint_handle
{
public:
    explicit accumulation_paint(argb_color color)
        : red(uint8_t(color >> 16)), green(uint8_t(color >> 8)), blue(uint8_t(color))
    {}

    uint8_t red, green, blue;
};

#endif
