// stb_render_target: the BGRA image an stb_filler draws into.
//
// Wraps pixels owned elsewhere: width x height pixels of 4 bytes in the
// order B, G, R, A, rows stride bytes apart, y down. The filler blends its
// coverage bitmap into it within fill, so flush has nothing to do. The owner
// creates it and deletes it as this type.
#ifndef FILLERS_STB_STB_RENDER_TARGET_H
#define FILLERS_STB_STB_RENDER_TARGET_H

#include <cstdint>

#include "harness/interfaces.h"

class stb_render_target final : public render_target
{
public:
    stb_render_target(uint8_t* pixels, int width, int height, int stride)
        : pixels(pixels), width(width), height(height), stride(stride)
    {}

    void flush() override {}

    uint8_t* pixels; // first byte of row 0; not owned
    int width;       // [pixels]
    int height;      // [pixels]
    int stride;      // [bytes] from one row to the next
};

#endif
