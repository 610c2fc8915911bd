#include "fillers/cairo/cairo_filler_kit.h"

#include <new>

#include "fillers/cairo/cairo_filler.h"
#include "fillers/cairo/cairo_render_target.h"
#include "fillers/cairo/cairo_shape_builder.h"
#include "harness/address_space.h"

namespace {

// Cairo records a failed operation in the context, which then refuses every
// later one: the status read after the timed region covers every fill.
const char* cairo_fill_error(cairo_render_target& target, filler&)
{
    const cairo_status_t status = cairo_status(target.context());
    return status == CAIRO_STATUS_SUCCESS ? nullptr : cairo_status_to_string(status);
}

// cairo_fill does not survive every refused allocation: under a limit on
// the address space its scan converter's recovery can longjmp into a frame
// that has returned, and glibc aborts the program. So before each fill the
// kit asks whether the fill's memory is still there. Measured under
// RLIMIT_AS, polygon 3's fill (102138 vertices) needs up to about 6 MB
// beyond what the built tests hold; 160 bytes per vertex and 4 MiB more
// leave more than twice that.
const char* cairo_before_fill(cairo_render_target&, cairo_shape_builder& builder)
{
    const int64_t reserve = 160 * builder.largest_vertex_count() + (int64_t(4) << 20);
    return address_space_left(size_t(reserve))
               ? nullptr
               : "out of memory: too little left for a fill Cairo could finish";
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
    kit->check_before_fill = cairo_before_fill;
    if (kit->made_filler) kit->made_builder = new (std::nothrow) cairo_shape_builder;
    return kit->complete();
}

} // namespace

const filler_descriptor cairo_filler_descriptor = {
    "cairo", "Cairo filler",
    "Cairo image surface (ARGB32), cairo_fill of a path stored once, antialias default",
    every_rule, create_cairo_kit};
