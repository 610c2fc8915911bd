/*
 * Assembles the stb target, filler and shape builder into one kit and publishes the function that
 * does so in a descriptor. Each part is made only if the one before it exists.
 */
#include "fillers/stb/stb_filler_kit.h"

#include <new>

#include "fillers/stb/stb_filler.h"
#include "fillers/stb/stb_render_target.h"
#include "fillers/stb/stb_shape_builder.h"

namespace {

filler_kit* create_stb_kit(const bgra_image& image)
{
    typedef assembled_filler_kit<stb_render_target, stb_shape_builder> kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    kit->made_target = new (std::nothrow)
        stb_render_target(image.pixels, image.width, image.height, image.stride);
    stb_filler* f =
        kit->made_target ? stb_filler::create(image.width, image.height) : nullptr;
    kit->made_filler = f;
    // The builder must get the same filler the kit holds: create_path grows that filler's vertex
    // array, which fill then writes without checking its capacity.
    if (f) kit->made_builder = new (std::nothrow) stb_shape_builder(f);
    return kit->complete();
}

} // namespace

// Non-zero only: see stb_filler.
const filler_descriptor stb_filler_descriptor = {
    "stb", "stb_truetype filler",
    "stb_truetype 1.26 stbtt_Rasterize, float vertices, non-zero only, into an 8-bit "
    "coverage bitmap blended into the pixels",
    rule_bit(rule_non_zero), create_stb_kit};
