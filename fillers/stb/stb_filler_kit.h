// The stb_truetype filler as the programs that choose fillers by key see it.
#ifndef FILLERS_STB_STB_FILLER_KIT_H
#define FILLERS_STB_STB_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor stb_filler_descriptor; // key "stb"

#endif
