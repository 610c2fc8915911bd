// agg_render_target: the BGRA image an agg_filler draws into.
//
// Wraps a rendering buffer owned elsewhere (the application's offscreen
// image); 4 bytes per pixel in the order B, G, R, A, y down. The owner creates
// it and deletes it as this type. Nothing is deferred past a fill, so flush
// has nothing to do.
#ifndef FILLERS_AGG_AGG_RENDER_TARGET_H
#define FILLERS_AGG_AGG_RENDER_TARGET_H

#include <agg_rendering_buffer.h>

#include "harness/interfaces.h"

class agg_render_target final : public render_target
{
public:
    explicit agg_render_target(agg::rendering_buffer* buffer) : rbuf(buffer) {}

    void flush() override {}

    agg::rendering_buffer* rbuf; // not owned
};

#endif
