/*
 * Assembles the exact filler's target, filler and shape builder for one image, and offers that
 * factory to other code through a descriptor.
 */
#include "fillers/exact/exact_filler_kit.h"

#include <new>

#include "fillers/exact/exact_filler.h"
#include "fillers/exact/exact_render_target.h"
#include "fillers/exact/exact_shape_builder.h"

namespace {

filler_kit* create_exact_kit(const bgra_image& image)
{
    typedef assembled_filler_kit<exact_render_target, exact_shape_builder> kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    kit->made_target = new (std::nothrow)
        exact_render_target(image.pixels, image.width, image.height, image.stride);
    // Each part is made only if the one before it exists, so after a failed allocation the later
    // ones are not attempted; complete() then decides what the caller gets.
    if (kit->made_target) kit->made_filler = new (std::nothrow) exact_filler;
    if (kit->made_filler) kit->made_builder = new (std::nothrow) exact_shape_builder;
    return kit->complete();
}

} // namespace

const filler_descriptor exact_filler_descriptor = {
    "exact", "Exact coverage",
    "reference: exact area of every pixel's covered part in double, rule per region; "
    "slow",
    every_rule, create_exact_kit};
