// scribble_band: a deterministic stand-in for a free-hand pen polygon.
//
// A pen wanders over the image with a smoothly varying heading, steering back
// when it nears the border; the polygon is the outline of its stroke, the left
// side forward and the right side back, as one closed ring. The stroke crosses
// itself thousands of times, so the ring overlaps itself everywhere and the
// two filling rules cover different areas.
#ifndef BENCH_SCRIBBLE_BAND_H
#define BENCH_SCRIBBLE_BAND_H

#include <vector>

#include "harness/geometry.h"

// 2 * pen_steps vertices [pixels]; the pen turns back once it is within
// margin + 40 of the border of width x height, so the ring stays about margin
// inside it. The same arguments give the same ring on every run.
std::vector<point_f> scribble_band(int pen_steps, float width, float height,
                                   float margin);

#endif
