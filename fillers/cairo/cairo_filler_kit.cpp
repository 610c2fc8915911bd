#include "fillers/cairo/cairo_filler_kit.h"

#include <new>

#include "fillers/cairo/cairo_filler.h"
#include "fillers/cairo/cairo_render_target.h"
#include "fillers/cairo/cairo_shape_builder.h"

namespace
{

filler_kit* create_cairo_kit(const bgra_image& image)
{
    typedef assembled_filler_kit<cairo_render_target, cairo_shape_builder> kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    kit->made_target = cairo_render_target::create(image.pixels, image.width,
                                                   image.height, image.stride);
    if (kit->made_target) kit->made_filler = new (std::nothrow) cairo_filler;
    if (kit->made_filler) kit->made_builder = new (std::nothrow) cairo_shape_builder;
    return kit->complete();
}

} // namespace

const filler_descriptor cairo_filler_descriptor = {
    "cairo", "Cairo filler",
    "Cairo image surface (ARGB32), cairo_fill of a path stored once, antialias default",
    every_rule, create_cairo_kit};
