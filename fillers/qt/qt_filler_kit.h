// The Qt filler as the programs that choose fillers by key see it.
#ifndef FILLERS_QT_QT_FILLER_KIT_H
#define FILLERS_QT_QT_FILLER_KIT_H

#include "harness/filler_kit.h"

extern const filler_descriptor qt_filler_descriptor; // key "qt"

#endif
