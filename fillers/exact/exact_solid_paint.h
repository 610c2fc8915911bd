// exact_solid_paint: the exact filler's paint handle, an opaque colour split
// into its channels.
//
// Made by exact_shape_builder::create_paint, owned by the test_case that
// holds it. The alpha byte of the harness colour is ignored: every paint is
// drawn opaque.
#ifndef FILLERS_EXACT_EXACT_SOLID_PAINT_H
#define FILLERS_EXACT_EXACT_SOLID_PAINT_H

#include <cstdint>

#include "harness/interfaces.h"

class exact_solid_paint final : public paint_handle
{
public:
    explicit exact_solid_paint(argb_color color)
        : red(uint8_t(color >> 16)), green(uint8_t(color >> 8)), blue(uint8_t(color))
    {}

    uint8_t red, green, blue;
};

#endif
