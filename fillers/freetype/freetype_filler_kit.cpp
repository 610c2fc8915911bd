/*
 * Makes the target, filler and shape builder for one image in order of dependence and offers them
 * through a static descriptor.
 */
#include "fillers/freetype/freetype_filler_kit.h"

#include <new>

#include "fillers/freetype/freetype_filler.h"
#include "fillers/freetype/freetype_render_target.h"
#include "fillers/freetype/freetype_shape_builder.h"

namespace {

const char* freetype_fill_error(freetype_render_target&, filler& f)
{
    // The cast holds because create_freetype_kit pairs this function only with a freetype_filler.
    return static_cast<freetype_filler&>(f).take_fill_error();
}

filler_kit* create_freetype_kit(const bgra_image& image)
{
    typedef assembled_filler_kit<freetype_render_target, freetype_shape_builder> kit_type;
    kit_type* kit = new (std::nothrow) kit_type;
    if (!kit) return nullptr;
    kit->made_target = new (std::nothrow)
        freetype_render_target(image.pixels, image.width, image.height, image.stride);
    freetype_filler* f = kit->made_target ? freetype_filler::create() : nullptr;
    kit->made_filler = f;
    // A second pointer to the same filler, through which errors are read; it does not own it.
    kit->kept_filler = f;
    kit->read_fill_error = freetype_fill_error;
    // The builder grows this filler's scratch arrays for each path, so without a filler none is
    // made.
    if (f) kit->made_builder = new (std::nothrow) freetype_shape_builder(f);
    return kit->complete();
}

} // namespace

const filler_descriptor freetype_filler_descriptor = {
    "freetype", "FreeType filler",
    "FreeType smooth rasterizer, FT_Outline_Render with direct spans blended into the "
    "pixels",
    every_rule, create_freetype_kit};
