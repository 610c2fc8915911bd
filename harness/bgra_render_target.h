// bgra_render_target: the target of a filler that blends into the BGRA
// image itself during fill, so that nothing is deferred and flush has
// nothing to do.
//
// Wraps pixels owned elsewhere: width x height pixels of 4 bytes in the
// order B, G, R, A, rows stride bytes apart, y down. The owner creates it
// and deletes it as this type.
#ifndef HARNESS_BGRA_RENDER_TARGET_H
#define HARNESS_BGRA_RENDER_TARGET_H

#include <cstdint>

#include "harness/interfaces.h"

class bgra_render_target final : public render_target
{
public:
    bgra_render_target(uint8_t* pixels, int width, int height, int stride)
        : pixels(pixels), width(width), height(height), stride(stride)
    {}

    void flush() override {}

    uint8_t* pixels; // first byte of row 0; not owned
    int width;       // [pixels]
    int height;      // [pixels]
    int stride;      // [bytes] from one row to the next
};

#endif
