// multi_render_target: one render target per filler of a composition, handed
// to the suite as its single target.
//
// The multi_filler that fills records which part it drew into as active;
// flush flushes that part only, so each filler's timed run pays for its own
// flush and no other. The parts are borrowed: their owner deletes them as
// their concrete types, after this target is gone or unused.
#ifndef FILLERS_MULTI_MULTI_RENDER_TARGET_H
#define FILLERS_MULTI_MULTI_RENDER_TARGET_H

#include "fillers/multi/multi_handles.h"
#include "harness/interfaces.h"

class multi_render_target final : public render_target
{
public:
    // count parts from targets; parts past multi_max_parts are not kept.
    multi_render_target(render_target* const* targets, int32_t count)
    {
        part_count = count < multi_max_parts ? count : multi_max_parts;
        for (int32_t i = 0; i < part_count; ++i) parts[i] = targets[i];
    }

    void flush() override
    {
        if (active) active->flush();
    }

    render_target* parts[multi_max_parts] = {};
    int32_t part_count = 0;
    render_target* active = nullptr; // the part filled last; null before any fill
};

#endif
