// bgra_solid_paint: the paint handle of fillers that blend into a BGRA image
// themselves, an opaque colour already split into the bytes their blenders
// write.
//
// Made by such a filler's shape builder in create_paint, owned by the
// test_case that holds it. The alpha byte of the harness colour is ignored:
// every paint is drawn opaque.
#ifndef HARNESS_BGRA_SOLID_PAINT_H
#define HARNESS_BGRA_SOLID_PAINT_H

#include <cstdint>

#include "harness/interfaces.h"

class bgra_solid_paint final : public paint_handle
{
public:
    explicit bgra_solid_paint(argb_color color)
        : red(uint8_t(color >> 16)), green(uint8_t(color >> 8)), blue(uint8_t(color)),
          pixel(color | 0xff000000u)
    {}

    uint8_t red, green, blue;
    uint32_t pixel; // opaque ARGB word: B, G, R, A in memory on little-endian
};

#endif
