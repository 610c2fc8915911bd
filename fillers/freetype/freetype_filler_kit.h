// The FreeType filler as the programs that choose fillers by key see it.
#ifndef FILLERS_FREETYPE_FREETYPE_FILLER_KIT_H
#define FILLERS_FREETYPE_FREETYPE_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor freetype_filler_descriptor; // key "freetype"

#endif
