// freetype_render_target: the BGRA image a freetype_filler draws into; the
// filler blends FreeType's coverage spans into it by hand during the fill.
#ifndef FILLERS_FREETYPE_FREETYPE_RENDER_TARGET_H
#define FILLERS_FREETYPE_FREETYPE_RENDER_TARGET_H

#include "harness/bgra_render_target.h"

typedef bgra_render_target freetype_render_target;

#endif
