// cairo_render_target: a Cairo image surface and drawing context over a BGRA
// image owned elsewhere.
//
// The pixels are width x height words of CAIRO_FORMAT_ARGB32 (B, G, R, A in
// memory on little-endian; premultiplied, which is the same bytes for the
// opaque image the benchmark keeps), rows stride bytes apart, y down. Cairo
// reads and writes them in place. The context starts with
// CAIRO_ANTIALIAS_DEFAULT, Cairo's own anti-aliased scan conversion;
// cairo_filler sets the rest of its state on every fill.
//
// Made by create, deleted by its owner as this type; the surface and context
// go with it. The image backend keeps no copy of the pixels, so others may
// write them between flushes without telling Cairo.
#ifndef FILLERS_CAIRO_CAIRO_RENDER_TARGET_H
#define FILLERS_CAIRO_CAIRO_RENDER_TARGET_H

#include <cstdint>

#include <cairo.h>

#include "harness/interfaces.h"

class cairo_render_target final : public render_target
{
public:
    // Null when memory runs out or Cairo refuses the layout (the stride must
    // suit cairo_format_stride_for_width).
    static cairo_render_target* create(uint8_t* pixels, int width, int height,
                                       int stride);
    ~cairo_render_target();
    cairo_render_target(const cairo_render_target&) = delete;
    cairo_render_target& operator=(const cairo_render_target&) = delete;

    // Finishes pending drawing into the pixels.
    void flush() override;

    cairo_t* context() const { return cr; }

private:
    cairo_render_target(cairo_surface_t* s, cairo_t* c) : surface(s), cr(c) {}

    cairo_surface_t* surface;
    cairo_t* cr;
};

#endif
