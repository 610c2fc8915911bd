// The shape ladder: at each of shape_set_size_count sizes, one batch of
// small shapes that a run fills in order, the same for every filler. A
// batch cycles through six kinds, each fitting a size x size box [pixels]:
// a rotated rectangle (non-zero), a random 10-vertex polygon under each
// rule, a random 40-vertex polygon under each rule (both self-crossing) and
// a rounded rectangle (non-zero, its corners flattened once at
// scene_flattening_tolerance_px). Positions and colours come from a fixed
// seed through a generator of our own, so that every platform makes the
// same batch.
#ifndef SCENES_SHAPE_SET_H
#define SCENES_SHAPE_SET_H

#include <cstdint>

#include "scenes/svg_scene.h"

constexpr int shape_set_size_count = 6;
extern const int shape_set_sizes_px[shape_set_size_count]; // 8, 16, ... 256
// Shapes in the batch of each size: chosen so that one run of AGG takes
// about a millisecond on the machine of docs/small-shapes.md.
extern const int32_t shape_set_batch[shape_set_size_count];

// The batch of sizes index size (0 to shape_set_size_count - 1) placed in a
// width x height image, named "shapes <size> px". Throws std::bad_alloc
// when memory runs out.
scene make_shape_scene(int size, int width, int height);

#endif
