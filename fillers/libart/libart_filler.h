// libart_filler: fills stored polygons with a solid colour through libart's
// sorted vector paths (libart_lgpl 2.3).
//
// Per fill, all measured: the stored vector path goes through the matrix
// (art_vpath_affine_transform, double) and becomes a sorted vector path
// (art_svp_from_vpath); one sweep of libart's intersector cuts it where it
// crosses itself while a rewinding writer keeps only the edges between
// inside and outside under the rule (art_svp_intersector into
// art_svp_writer_rewind_new). art_svp_render_aa then hands over, row by row
// over the outline's box within the image, coverage steps that this filler
// blends into the BGRA pixels itself: libart's own RGB renderers write
// 3-byte pixels, so they would need a scratch image and a second pass. Every
// svp is freed before fill returns.
//
// Not the older pair art_svp_uncross and art_svp_rewind_uncrossed: given
// two squares side by side over the same rows, the rewind drops the second
// square's left edge and fills from it to the image's right side.
//
// Because the rule is applied to the uncrossed outline before rendering, a
// pixel that two crossing edges share is covered by the area inside under
// the rule, not by its summed winding. On polygon 3 (102138 vertices, many
// crossings) the intersector prints "attempt to put segment in horiz list
// twice" on standard error, and runs of some rows come out wrong.
//
// libart reports no failed allocation, so fill has none to report.
//
// Ownership: owns nothing; holds no state between fills. Units: pixels,
// y down, pixel (x, y) the square [x, x + 1) x [y, y + 1); coverage steps in
// 1/65536 of a level of 255.
#ifndef FILLERS_LIBART_LIBART_FILLER_H
#define FILLERS_LIBART_LIBART_FILLER_H

#include "harness/interfaces.h"

class libart_filler final : public filler
{
public:
    // target must be a libart_render_target, path a libart_polygon_path and
    // paint a bgra_solid_paint. Rule 1 fills non-zero, any other value
    // even-odd.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;
};

#endif
