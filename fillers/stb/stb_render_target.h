// stb_render_target: the BGRA image an stb_filler draws into; the filler
// blends its coverage bitmap into it within fill.
#ifndef FILLERS_STB_STB_RENDER_TARGET_H
#define FILLERS_STB_STB_RENDER_TARGET_H

#include "harness/bgra_render_target.h"

typedef bgra_render_target stb_render_target;

#endif
