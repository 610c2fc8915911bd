// The exact reference as the programs that choose fillers by key see it.
#ifndef FILLERS_EXACT_EXACT_FILLER_KIT_H
#define FILLERS_EXACT_EXACT_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor exact_filler_descriptor; // key "exact"

#endif
