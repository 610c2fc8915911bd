// libart_render_target: the BGRA image a libart_filler draws into; the
// filler blends libart's coverage runs into it by hand during the fill.
#ifndef FILLERS_LIBART_LIBART_RENDER_TARGET_H
#define FILLERS_LIBART_LIBART_RENDER_TARGET_H

#include "harness/bgra_render_target.h"

typedef bgra_render_target libart_render_target;

#endif
