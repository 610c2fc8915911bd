// agg_filler: fills stored polygons with a solid colour through AGG's
// anti-aliased scanline pipeline into a 32-bit BGRA image.
//
// Calling order: construct with the render target; build every polygon into
// store() through an agg_shape_builder (before timing); then call fill any
// number of times. fill streams a polygon's stored commands through the
// per-call affine transform into the rasterizer, sweeps it with a packed
// scanline and blends the spans, made opaque, into the target. Nothing is
// cleared or deferred.
//
// Ownership: the filler owns its AGG objects and the path store; it owns
// neither the render target nor the handles that index into its store.
// Rasterizer cells and scanline arrays keep their largest size between fills,
// so fills allocate only while AGG grows them. When such an allocation
// throws, the fill ends before any pixel is blended (AGG grows them in
// add_path, in sorting the cells and in the scanline's reset, all before the
// sweep), the rasterizer and scanline are abandoned (agg_guarded.h) and
// every later fill draws nothing; fill_failed() says so.
//
// Units: pixels of the target, x right, y down; geometry in double. No gamma
// is set. By default no rasterizer clip box is set either: geometry outside
// the image is still rasterized and only discarded span by span by the base
// renderer, and comes out wrong for an edge 16384 px or more wide (the
// installed rasterizer adds it twice) or a run of one coverage longer than
// 32767 px (scanline_p8 spans are int16). Constructed with clip_to_target,
// the rasterizer clips to the bound target's (0, 0, width, height) before
// making cells, which keeps both within the image.
#ifndef FILLERS_AGG_AGG_FILLER_H
#define FILLERS_AGG_AGG_FILLER_H

#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_trans_affine.h>

#include "fillers/agg/agg_guarded.h"
#include "fillers/agg/agg_render_target.h"
#include "harness/interfaces.h"

class agg_filler final : public filler
{
public:
    typedef agg::rasterizer_scanline_aa<> rasterizer_type;
    typedef agg::pixfmt_bgra32 pixfmt_type; // non-premultiplied blending
    typedef agg::renderer_base<pixfmt_type> base_renderer_type;
    typedef agg::renderer_scanline_aa_solid<base_renderer_type> solid_renderer_type;
    typedef agg::conv_transform<agg::path_storage> transformed_paths_type;

    explicit agg_filler(agg_render_target& target, bool clip_to_target = false);
    agg_filler(const agg_filler&) = delete; // the renderers point into this
    agg_filler& operator=(const agg_filler&) = delete;

    // target must be an agg_render_target, path an agg_path and paint a
    // solid_paint made by this filler's builder. Rule 1 fills non-zero, any
    // other value even-odd. The paint's alpha byte is ignored.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;

    // Where agg_shape_builder stores this filler's polygons.
    agg::path_storage& store() { return path_store; }

    // True once a fill ran out of memory: that fill and every later one drew
    // nothing. Read outside the timed region.
    bool fill_failed() const { return failed; }

    // The target the renderers currently draw into.
    const agg_render_target* target() const { return bound_target; }

private:
    // Points the pixel format and renderers at target's buffer, with the clip
    // box of the buffer's size at this moment.
    void bind(agg_render_target& target);
    // The rasterizer's clip box to target's buffer, when clipping is on.
    void clip_rasterizer(const agg_render_target& target);

    const bool clips;    // rasterizer clip box kept at the bound target
    bool failed = false; // rasterizer and scanline abandoned
    agg_guarded<rasterizer_type> rasterizer;
    agg_guarded<agg::scanline_p8> scanline;
    agg::path_storage path_store;
    agg_render_target* bound_target;
    pixfmt_type pixel_format;
    base_renderer_type base_renderer;
    solid_renderer_type solid_renderer;
    agg::trans_affine transform;
    transformed_paths_type transformed_paths;
};

#endif
