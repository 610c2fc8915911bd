/*
 * Builds the accumulation filler's kits and publishes them under two keys. Both descriptors'
 * factories go through one function and differ only in the crossings mode given to the filler.
 * Target, filler and builder are made in that order, since the builder takes the filler's pointer
 * and is made only once the filler's image reservation has succeeded.
 */
#include "fillers/accumulation/accumulation_filler_kit.h"

#include <new>

#include "fillers/accumulation/accumulation_filler.h"
#include "fillers/accumulation/accumulation_render_target.h"
#include "fillers/accumulation/accumulation_shape_builder.h"

namespace {

filler_kit* create_kit(const bgra_image& image, accumulation_filler::crossings mode)
{
    typedef assembled_filler_kit<accumulation_render_target, accumulation_shape_builder>
        kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    kit->made_target = new (std::nothrow)
        accumulation_render_target(image.pixels, image.width, image.height, image.stride);
    accumulation_filler* f =
        kit->made_target ? new (std::nothrow)
            accumulation_filler(accumulation_filler::best_available(), mode)
                            : nullptr;
    // Stored before the reservation is tried, so that if it fails the kit, not just this local
    // pointer, still holds the filler.
    kit->made_filler = f;
    // The buffer is sized now, so that no fill allocates.
    if (f && f->reserve_image(image.width, image.height))
        kit->made_builder = new (std::nothrow) accumulation_shape_builder(f);
    // A failure after the kit's own allocation also leaves through here, with the later parts not
    // made.
    return kit->complete();
}

filler_kit* create_accumulation_kit(const bgra_image& image)
{
    return create_kit(image, accumulation_filler::crossings::averaged);
}

filler_kit* create_accumulation_exact_kit(const bgra_image& image)
{
    return create_kit(image, accumulation_filler::crossings::exact);
}

} // namespace

const filler_descriptor accumulation_filler_descriptor = {
    "accum", "Accumulation filler",
    "this project's own: signed areas added into a dense per-pixel buffer, one running "
    "sum per row, SSE2/AVX2",
    every_rule, create_accumulation_kit};

const filler_descriptor accumulation_exact_filler_descriptor = {
    "accum-exact", "Accumulation filler, exact crossings",
    "the accumulation filler with the pixels where outlines cross, overlap or run "
    "over themselves drawn by their exact coverage",
    every_rule, create_accumulation_exact_kit};
