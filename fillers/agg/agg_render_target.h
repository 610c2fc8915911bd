// agg_render_target: the BGRA image an agg_filler draws into.
//
// Wraps a rendering buffer owned elsewhere (a program's own image), or one
// of its own over pixels owned elsewhere (the caller's bgra_image, as the
// AGG kit makes it); 4 bytes per pixel in the order B, G, R, A, y down. The
// owner creates it and deletes it as this type. Nothing is deferred past a
// fill, so flush has nothing to do.
#ifndef FILLERS_AGG_AGG_RENDER_TARGET_H
#define FILLERS_AGG_AGG_RENDER_TARGET_H

#include <agg_rendering_buffer.h>

#include "harness/filler_kit.h"
#include "harness/interfaces.h"

class agg_render_target final : public render_target
{
public:
    explicit agg_render_target(agg::rendering_buffer* buffer) : rbuf(buffer) {}
    explicit agg_render_target(const bgra_image& image)
        : rbuf(&own_buffer), own_buffer(image.pixels, unsigned(image.width),
                                        unsigned(image.height), image.stride)
    {}
    agg_render_target(const agg_render_target&) = delete; // rbuf may point into it
    agg_render_target& operator=(const agg_render_target&) = delete;

    void flush() override {}

    agg::rendering_buffer* rbuf; // not owned, or own_buffer

private:
    agg::rendering_buffer own_buffer; // unused when made over a buffer
};

#endif
