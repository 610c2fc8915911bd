// The accumulation filler as the programs that choose fillers by key see it.
#ifndef FILLERS_ACCUMULATION_ACCUMULATION_FILLER_KIT_H
#define FILLERS_ACCUMULATION_ACCUMULATION_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor accumulation_filler_descriptor;       // key "accum"
extern const filler_descriptor accumulation_exact_filler_descriptor; // "accum-exact"

#endif
