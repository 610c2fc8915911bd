// cairo_filler: fills stored polygons with a solid colour through Cairo's
// image backend.
//
// Per fill (all measured): the matrix becomes the context's transformation,
// the rule its fill rule and the paint's pattern its source; the stored path
// is appended, which transforms every point and rounds it to Cairo's 24.8
// fixed point; cairo_fill scan-converts it with anti-aliasing and composites
// it. Drawing with an image surface is done when cairo_fill returns; the
// target's flush makes that certain.
//
// Holds no state of its own: the context lives in the target. Owns nothing.
#ifndef FILLERS_CAIRO_CAIRO_FILLER_H
#define FILLERS_CAIRO_CAIRO_FILLER_H

#include "harness/interfaces.h"

class cairo_filler final : public filler
{
public:
    // target must be a cairo_render_target, path a cairo_polygon_path and
    // paint a cairo_solid_paint. Rule 1 fills non-zero, any other value
    // even-odd.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;
};

#endif
