/*
 * Assembles target, filler and builder into a kit over the caller's image, and publishes two
 * descriptors that differ in whether the rasterizer clips. Both go through create_kit, which also
 * installs the function that reports a failed fill.
 */
#include "fillers/agg/agg_filler_kit.h"

#include <new>

#include "fillers/agg/agg_filler.h"
#include "fillers/agg/agg_render_target.h"
#include "fillers/agg/agg_shape_builder.h"

namespace {

// The downcast holds because create_kit installs this function only in kits whose filler is an
// agg_filler. Null means no failure.
const char* agg_fill_error(agg_render_target&, filler& made)
{
    return static_cast<agg_filler&>(made).fill_failed() ? agg_fill_out_of_memory
                                                        : nullptr;
}

// The target keeps its own rendering buffer over the caller's pixels; the
// builder writes into the filler's path store.
filler_kit* create_kit(const bgra_image& image, bool clip_to_target)
{
    typedef assembled_filler_kit<agg_render_target, agg_shape_builder> kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    // Each part is made only if the one it borrows from exists: the filler needs the target, the
    // builder the filler's store.
    kit->made_target = new (std::nothrow) agg_render_target(image);
    agg_filler* f = nullptr;
    if (kit->made_target)
        f = new (std::nothrow) agg_filler(*kit->made_target, clip_to_target);
    kit->made_filler = f;
    kit->kept_filler = f;
    kit->read_fill_error = agg_fill_error;
    if (f) kit->made_builder = new (std::nothrow) agg_shape_builder(&f->store());
    return kit->complete();
}

filler_kit* create_agg_kit(const bgra_image& image)
{
    return create_kit(image, false);
}

filler_kit* create_agg_clip_kit(const bgra_image& image)
{
    return create_kit(image, true);
}

} // namespace

// The header's extern declaration gives this const external linkage; without it the name would be
// local to this source.
const char* const agg_fill_out_of_memory = "out of memory during fill";

const filler_descriptor agg_filler_descriptor = {
    "agg", "AGG filler",
    "AGG 2.x rasterizer_scanline_aa, scanline_p8, renderer_scanline_aa_solid; no clip "
    "box",
    every_rule, create_agg_kit};

const filler_descriptor agg_clip_filler_descriptor = {
    "agg-clip", "AGG filler, clipped",
    "AGG 2.x as \"agg\", with the rasterizer clip box set to the image", every_rule,
    create_agg_clip_kit};
