/*
 * Draws one stored polygon per call through an AGG pipeline whose stages persist between fills. A
 * fill rebinds the stages if the target changed, loads the matrix and colour, then turns the path
 * into cells and blends the scanlines. Running out of memory disables the object for good.
 */
#include "fillers/agg/agg_filler.h"

#include <new>

#include "fillers/agg/agg_path.h"
#include "fillers/agg/solid_paint.h"

agg_filler::agg_filler(agg_render_target& target, bool clip_to_target)
    : clips(clip_to_target), bound_target(&target), pixel_format(*target.rbuf),
      base_renderer(pixel_format), solid_renderer(base_renderer),
      transformed_paths(path_store, transform)
{
    clip_rasterizer(target);
}

void agg_filler::clip_rasterizer(const agg_render_target& target)
{
    // reset() keeps the clip box, so setting it once per binding is enough.
    if (clips) rasterizer->clip_box(0, 0, target.rbuf->width(), target.rbuf->height());
}

void agg_filler::bind(agg_render_target& target)
{
    // Must come first: base_renderer takes its clip box from the size pixel_format has when
    // attached.
    pixel_format.attach(*target.rbuf);
    base_renderer.attach(pixel_format); // clip box = (0, 0, width - 1, height - 1)
    solid_renderer.attach(base_renderer);
    clip_rasterizer(target);
    bound_target = &target;
}

void agg_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                      fill_rule rule, const matrix_f& matrix)
{
    // Precedes bind too, since clip_rasterizer would touch the abandoned rasterizer.
    if (failed) return;
    agg_render_target& t = static_cast<agg_render_target&>(target);
    if (&t != bound_target) bind(t);

    // transformed_paths refers to this object, so setting its members redirects the stored
    // vertices without rebuilding the pipeline.
    transform.sx = matrix.sx;
    transform.shy = matrix.shy;
    transform.shx = matrix.shx;
    transform.sy = matrix.sy;
    transform.tx = matrix.tx;
    transform.ty = matrix.ty;

    const argb_color w = static_cast<solid_paint&>(paint).argb;
    // For example, 0x80FF4000 gives red 255, green 64, blue 0, and alpha 255 instead of 128.
    solid_renderer.color(agg::rgba8((w >> 16) & 255, (w >> 8) & 255, w & 255, 255));

    rasterizer_type& r = *rasterizer;
    r.reset();
    r.filling_rule(rule == rule_non_zero ? agg::fill_non_zero : agg::fill_even_odd);
    // A try block costs nothing until something throws.
    try {
        r.add_path(transformed_paths, static_cast<agg_path&>(path).path_id);
        agg::render_scanlines(r, *scanline, solid_renderer);
    } catch (const std::bad_alloc&) {
        // new[] in rasterizer_cells_aa::allocate_block (add_path) or
        // sort_cells, or in scanline_p8::reset (render_scanlines).
        rasterizer.abandon();
        scanline.abandon();
        failed = true;
    }
}
