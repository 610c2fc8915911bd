// The AGG filler as the programs that choose fillers by key see it: as it is,
// and with the rasterizer clipping to the image as a user of AGG would set it.
#ifndef FILLERS_AGG_AGG_FILLER_KIT_H
#define FILLERS_AGG_AGG_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor agg_filler_descriptor;      // key "agg"
extern const filler_descriptor agg_clip_filler_descriptor; // key "agg-clip"

// What both kits' fill_error says once agg_filler::fill_failed().
extern const char* const agg_fill_out_of_memory; // "out of memory during fill"

#endif
