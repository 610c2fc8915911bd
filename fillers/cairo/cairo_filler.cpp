// Calls compared (agg_perf_report --fillers agg,cairo --iterations 20; ratios
// to AGG, polygon 1 e/o / n/z, 2, 3, from two runs each on a shared machine):
// - cairo_set_matrix + cairo_append_path of the stored path + cairo_fill,
//   default antialias (kept): 0.91/0.65, 0.79/0.79, 2.4/2.1; 1.3/1.3,
//   1.9/1.9, 2.5/2.4.
// - cairo_new_path + cairo_move_to / cairo_line_to per point: 1.2/1.5,
//   2.2/2.4, 2.8/3.4; 1.3/1.3, 2.0/2.0, 2.6/2.7.
// - points mapped here, identity matrix, append: 1.4/1.2, 1.9/1.9, 2.4/2.3;
//   1.0/1.0, 1.4/1.7, 3.2/4.3.
// - cairo_fill_preserve + cairo_new_path: 0.99/1.2, 2.0/2.0, 1.9/2.4;
//   1.3/1.3, 1.9/1.9, 2.1/1.7.
// - a path from cairo_copy_path, made once at identity: 1.4/1.3, 1.3/1.3,
//   2.2/4.4 (one run). The copy is rounded to 24.8 before the matrix and
//   drops points (polygon 2 keeps 11833 of 30889 entries); mean error on
//   polygon 1 rises from 0.18 to 0.20 levels. Not kept.
// - CAIRO_ANTIALIAS_GOOD and _BEST: the same images as the default and
//   times within the noise. _FAST: 0.55/0.53, 1.4/1.4, 1.5/1.6, but 3240
//   pixels of polygon 1 off by more than 16 levels (largest 115): not kept.
// The accurate variants differ by less than the noise between runs, so the
// plain call that Cairo's users write stays. Tolerance only affects curves.

#include "fillers/cairo/cairo_filler.h"

#include "fillers/cairo/cairo_polygon_path.h"
#include "fillers/cairo/cairo_render_target.h"
#include "fillers/cairo/cairo_solid_paint.h"

void cairo_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                        fill_rule rule, const matrix_f& matrix)
{
    cairo_t* cr = static_cast<cairo_render_target&>(target).context();
    const cairo_path_t& p = static_cast<cairo_polygon_path&>(path).path;
    if (p.num_data == 0) return;

    cairo_matrix_t m;
    cairo_matrix_init(&m, matrix.sx, matrix.shy, matrix.shx, matrix.sy, matrix.tx,
                      matrix.ty);
    // A singular matrix flattens the polygon to no area; handed to Cairo it
    // would put the context into an error state that refuses every later
    // fill.
    if (m.xx * m.yy - m.xy * m.yx == 0.0) return;
    cairo_set_matrix(cr, &m);
    cairo_set_fill_rule(cr, rule == rule_non_zero ? CAIRO_FILL_RULE_WINDING
                                                  : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source(cr, static_cast<cairo_solid_paint&>(paint).pattern);
    cairo_append_path(cr, &p);
    cairo_fill(cr);
}
