#include "fillers/cairo/cairo_filler_kit.h"

#include <new>

#include "fillers/cairo/cairo_filler.h"
#include "fillers/cairo/cairo_render_target.h"
#include "fillers/cairo/cairo_shape_builder.h"

namespace {

// Cairo records a failed operation in the context, which then refuses every
// later one: the status read after the timed region covers every fill.
const char* cairo_fill_error(cairo_render_target& target, filler&)
{
    const cairo_status_t status = cairo_status(target.context());
    return status == CAIRO_STATUS_SUCCESS ? nullptr : cairo_status_to_string(status);
}

filler_kit* create_cairo_kit(const bgra_image& image)
{
    typedef assembled_filler_kit<cairo_render_target, cairo_shape_builder> kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    kit->made_target = cairo_render_target::create(image.pixels, image.width,
                                                   image.height, image.stride);
    if (kit->made_target) kit->made_filler = new (std::nothrow) cairo_filler;
    kit->kept_filler = kit->made_filler;
    kit->read_fill_error = cairo_fill_error;
    if (kit->made_filler) kit->made_builder = new (std::nothrow) cairo_shape_builder;
    return kit->complete();
}

} // namespace

const filler_descriptor cairo_filler_descriptor = {
    "cairo", "Cairo filler",
    "Cairo image surface (ARGB32), cairo_fill of a path stored once, antialias default",
    every_rule, create_cairo_kit};
