// cairo_set_matrix, cairo_append_path and cairo_fill with the default antialias:
// the plain call Cairo's users write. The accurate variants tried were no faster
// beyond the noise; figures and the command in docs/fillers.md (cairo).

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
