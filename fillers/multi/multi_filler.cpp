/*
 * Forwards a fill to the wrapped filler after replacing each composite with its part at this
 * adapter's index.
 */
#include "fillers/multi/multi_filler.h"

#include "fillers/multi/multi_handles.h"
#include "fillers/multi/multi_render_target.h"

void multi_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                        fill_rule rule, const matrix_f& matrix)
{
    multi_render_target& t = static_cast<multi_render_target&>(target);
    render_target& own = *t.parts[index];
    t.active = &own;
    // active is already set, so a flush after a skipped fill reaches this filler's own part.
    if (skipped) return;
    real->fill(own, *static_cast<multi_path&>(path).parts[index],
               *static_cast<multi_paint&>(paint).parts[index], rule, matrix);
}
