// cairo_solid_paint: the Cairo filler's paint handle, an opaque solid source
// pattern made once.
//
// Made by cairo_shape_builder::create_paint, owned by the test_case that holds
// it; holds one reference to the pattern. The colour's alpha byte is ignored.
#ifndef FILLERS_CAIRO_CAIRO_SOLID_PAINT_H
#define FILLERS_CAIRO_CAIRO_SOLID_PAINT_H

#include <cairo.h>

#include "harness/interfaces.h"

class cairo_solid_paint final : public paint_handle
{
public:
    explicit cairo_solid_paint(cairo_pattern_t* p) : pattern(p) {}
    cairo_solid_paint(const cairo_solid_paint&) = delete;
    cairo_solid_paint& operator=(const cairo_solid_paint&) = delete;
    ~cairo_solid_paint() override { cairo_pattern_destroy(pattern); }

    cairo_pattern_t* pattern;
};

#endif
