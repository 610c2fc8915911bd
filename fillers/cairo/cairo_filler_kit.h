// The Cairo filler as the programs that choose fillers by key see it.
#ifndef FILLERS_CAIRO_CAIRO_FILLER_KIT_H
#define FILLERS_CAIRO_CAIRO_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor cairo_filler_descriptor; // key "cairo"

#endif
