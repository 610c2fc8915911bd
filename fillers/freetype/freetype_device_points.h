// to_device_points: a polygon's points as FreeType draws them, through the
// fill's matrix in double, y turned up (y' = image_height - y, FreeType's way
// round), and rounded once to 26.6 fixed point (1/64 pixel).
#ifndef FILLERS_FREETYPE_FREETYPE_DEVICE_POINTS_H
#define FILLERS_FREETYPE_FREETYPE_DEVICE_POINTS_H

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "harness/geometry.h"

// Lowest and highest y written [1/64 pixel, y up]; low > high for no point.
struct device_y_range
{
    FT_Pos low, high;
};

// Writes count points into out; points in pixels, y down.
device_y_range to_device_points(const point_f* points, int32_t count,
                                const matrix_f& matrix, int image_height, FT_Vector* out);

#endif
