// The AGG filler as the programs that choose fillers by key see it.
#ifndef FILLERS_AGG_AGG_FILLER_KIT_H
#define FILLERS_AGG_AGG_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor agg_filler_descriptor; // key "agg"

#endif
