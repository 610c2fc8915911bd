// Paths of SVG (in user units) turned into a scene_shape's contours in
// device pixels: fills flattened, strokes outlined by AGG's stroker, both at
// scene_flattening_tolerance_px.
#ifndef SCENES_SCENE_OUTLINE_H
#define SCENES_SCENE_OUTLINE_H

#include "scenes/svg_scene.h"

#include <agg_math_stroke.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <vector>

// How a stroke is drawn, lengths in user units.
struct stroke_style
{
    double width = 1;
    agg::line_join_e join = agg::miter_join;
    agg::line_cap_e cap = agg::butt_cap;
    double miter_limit = 4;
    std::vector<double> dashes; // dash, gap, dash, ...; empty for solid
    double dash_offset = 0;
};

enum class outline_result
{
    drawn,        // out holds at least one contour
    empty,        // nothing to fill: every contour has fewer than three points
    bad_geometry, // a point is not finite or lies beyond scene_coordinate_bound_px
    too_many,     // more than the vertex budget
};

// The largest factor by which ctm stretches a length.
double max_stretch(const agg::trans_affine& ctm);

// False when a point of path (control points included) maps through ctm to
// a non-finite place or one beyond the bound. Called before flattening, so
// that flattening works on bounded numbers.
bool path_within_bound(agg::path_storage& path, const agg::trans_affine& ctm);

// The area path encloses, flattened in device pixels; at most budget points.
outline_result outline_fill(agg::path_storage& path, const agg::trans_affine& ctm,
                            int64_t budget, scene_shape& out);

// The outline of path's stroke, to be filled non-zero. dashes_solid is set
// when the style's dashes could not be drawn and the stroke came out solid.
outline_result outline_stroke(agg::path_storage& path, const agg::trans_affine& ctm,
                              const stroke_style& style, int64_t budget, scene_shape& out,
                              bool& dashes_solid);

#endif
