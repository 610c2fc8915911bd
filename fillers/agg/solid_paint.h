// solid_paint: the AGG filler's paint handle, one colour word.
//
// Made by agg_shape_builder::create_paint, owned by the test_case that holds
// it. The word is kept as given, alpha included; agg_filler::fill decides what
// it means (it draws every paint opaque).
#ifndef FILLERS_AGG_SOLID_PAINT_H
#define FILLERS_AGG_SOLID_PAINT_H

#include "harness/interfaces.h"

class solid_paint final : public paint_handle
{
public:
    explicit solid_paint(argb_color color) : argb(color) {}

    argb_color argb; // alpha in bits 24..31, then red, green, blue
};

#endif
