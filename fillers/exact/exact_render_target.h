// exact_render_target: the BGRA image an exact_filler draws into; the
// filler blends each fill's coverage during the fill.
#ifndef FILLERS_EXACT_EXACT_RENDER_TARGET_H
#define FILLERS_EXACT_EXACT_RENDER_TARGET_H

#include "harness/bgra_render_target.h"

typedef bgra_render_target exact_render_target;

#endif
