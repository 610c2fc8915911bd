#include "fillers/agg/agg_filler_kit.h"

#include <new>

#include <agg_rendering_buffer.h>

#include "fillers/agg/agg_filler.h"
#include "fillers/agg/agg_render_target.h"
#include "fillers/agg/agg_shape_builder.h"

namespace {

// The target wraps a rendering buffer over the caller's pixels, which the
// kit keeps beside it; the builder writes into the filler's path store.
class agg_filler_kit final : public filler_kit
{
public:
    explicit agg_filler_kit(const bgra_image& image)
        : buffer(image.pixels, unsigned(image.width), unsigned(image.height),
                 image.stride),
          made_target(&buffer)
    {}
    agg_filler_kit(const agg_filler_kit&) = delete;
    agg_filler_kit& operator=(const agg_filler_kit&) = delete;
    ~agg_filler_kit() override
    {
        delete made_builder;
        delete made_filler;
    }

    render_target& target() override { return made_target; }
    shape_builder& builder() override { return *made_builder; }
    filler* take_filler() override
    {
        filler* f = made_filler;
        made_filler = nullptr;
        return f;
    }
    const char* fill_error() override
    {
        return kept_filler->fill_failed() ? agg_fill_out_of_memory : nullptr;
    }

    agg::rendering_buffer buffer;
    agg_render_target made_target;
    agg_filler* made_filler = nullptr;
    agg_shape_builder* made_builder = nullptr;
    agg_filler* kept_filler = nullptr; // made_filler, also once taken; not owned
};

filler_kit* create_kit(const bgra_image& image, bool clip_to_target)
{
    agg_filler_kit* kit = new (std::nothrow) agg_filler_kit(image);
    if (!kit) return nullptr;
    kit->made_filler = new (std::nothrow) agg_filler(kit->made_target, clip_to_target);
    kit->kept_filler = kit->made_filler;
    if (kit->made_filler)
        kit->made_builder =
            new (std::nothrow) agg_shape_builder(&kit->made_filler->store());
    if (!kit->made_builder) {
        delete kit;
        return nullptr;
    }
    return kit;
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
