// The libart filler as the programs that choose fillers by key see it.
#ifndef FILLERS_LIBART_LIBART_FILLER_KIT_H
#define FILLERS_LIBART_LIBART_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor libart_filler_descriptor; // key "libart"

#endif
