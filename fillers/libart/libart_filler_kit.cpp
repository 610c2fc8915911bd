/*
 * Makes the target, filler and shape builder for one image, each only if the one before it exists,
 * and offers them through a static descriptor.
 */
#include "fillers/libart/libart_filler_kit.h"

#include <new>

#include "fillers/libart/libart_filler.h"
#include "fillers/libart/libart_render_target.h"
#include "fillers/libart/libart_shape_builder.h"

namespace {

filler_kit* create_libart_kit(const bgra_image& image)
{
    typedef assembled_filler_kit<libart_render_target, libart_shape_builder> kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    kit->made_target = new (std::nothrow)
        libart_render_target(image.pixels, image.width, image.height, image.stride);
    if (kit->made_target) kit->made_filler = new (std::nothrow) libart_filler;
    // The builder takes no filler, unlike one that must size scratch arrays; the test only stops
    // the chain after a failure, leaving complete() to judge the parts.
    if (kit->made_filler) kit->made_builder = new (std::nothrow) libart_shape_builder;
    return kit->complete();
}

} // namespace

const filler_descriptor libart_filler_descriptor = {
    "libart",
    "libart filler",
    "libart_lgpl 2.3 sorted vector paths, uncrossed and rewound by the rule in one "
    "sweep, art_svp_render_aa runs blended into the pixels",
    every_rule,
    create_libart_kit,
    true};
