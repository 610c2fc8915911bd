// accumulation_render_target: the BGRA image an accumulation_filler draws
// into (stride >= 4 * width); the filler blends each row as it sweeps it.
#ifndef FILLERS_ACCUMULATION_ACCUMULATION_RENDER_TARGET_H
#define FILLERS_ACCUMULATION_ACCUMULATION_RENDER_TARGET_H

#include "harness/bgra_render_target.h"

typedef bgra_render_target accumulation_render_target;

#endif
