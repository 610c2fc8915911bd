// bgra_solid_paint: the paint handle of fillers that blend into a BGRA image
// themselves, an opaque colour already split into the bytes their blenders
// write; and blend_coverage, the one blend of that colour into a pixel.
//
// Made by such a filler's shape builder in create_paint, owned by the
// test_case that holds it. The alpha byte of the harness colour is ignored:
// every paint is drawn opaque.
#ifndef HARNESS_BGRA_SOLID_PAINT_H
#define HARNESS_BGRA_SOLID_PAINT_H

#include <cstdint>

#include "harness/interfaces.h"

// An opaque colour as the bytes written into a pixel stored B, G, R, A.
struct bgra_color
{
    uint8_t red, green, blue;
    uint32_t pixel; // opaque ARGB word: B, G, R, A in memory on little-endian
};

class bgra_solid_paint final : public paint_handle
{
public:
    explicit bgra_solid_paint(argb_color argb)
        : color{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb),
                argb | 0xff000000u}
    {}

    bgra_color color;
};

// One channel of blend_coverage: source-over of an opaque channel value at
// coverage c (0..255), rounded to nearest.
inline uint8_t blend_channel(uint8_t color, uint8_t dst, unsigned c)
{
    return uint8_t((color * c + dst * (255u - c) + 127u) / 255u);
}

// Source-over of color onto the B, G, R, A pixel at p, at coverage 0..255.
// At 255 that is color.pixel's bytes, which callers copy instead for full
// runs.
inline void blend_coverage(uint8_t* p, const bgra_color& color, unsigned coverage)
{
    p[0] = blend_channel(color.blue, p[0], coverage);
    p[1] = blend_channel(color.green, p[1], coverage);
    p[2] = blend_channel(color.red, p[2], coverage);
    p[3] = blend_channel(255, p[3], coverage);
}

#endif
