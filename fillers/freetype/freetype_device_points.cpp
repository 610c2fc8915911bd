#include "fillers/freetype/freetype_device_points.h"

#include <limits>

namespace {

// v rounded to the nearest integer, halves away from zero; clamped far
// beyond FreeType's range so the conversion stays defined. A truncating
// conversion inlines where std::lround is a call.
inline FT_Pos round_26_6(double v)
{
    const double limit = 1e15;
    v = v < -limit ? -limit : v > limit ? limit : v;
    return FT_Pos(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace

device_y_range to_device_points(const point_f* points, int32_t count,
                                const matrix_f& matrix, int image_height, FT_Vector* out)
{
    const double a = double(matrix.sx) * 64, b = double(matrix.shx) * 64;
    const double c = double(matrix.tx) * 64;
    const double d = -double(matrix.shy) * 64, e = -double(matrix.sy) * 64;
    const double f = (double(image_height) - double(matrix.ty)) * 64;
    device_y_range range = {std::numeric_limits<FT_Pos>::max(),
                            std::numeric_limits<FT_Pos>::min()};
    for (int32_t i = 0; i < count; ++i) {
        const double x = points[i].x, y = points[i].y;
        const FT_Pos ty = round_26_6(d * x + e * y + f);
        out[i].x = round_26_6(a * x + b * y + c);
        out[i].y = ty;
        if (ty < range.low) range.low = ty;
        if (ty > range.high) range.high = ty;
    }
    return range;
}
