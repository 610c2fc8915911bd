#include "harness/geometry.h"

void matrix_f::multiply(const matrix_f& o)
{
    // Read every old element before writing any: each new value depends on
    // several old ones.
    const double a = sx, b = shy, c = shx, d = sy, e = tx, f = ty;
    sx = float(a * o.sx + b * o.shx);
    shy = float(a * o.shy + b * o.sy);
    shx = float(c * o.sx + d * o.shx);
    sy = float(c * o.shy + d * o.sy);
    tx = float(e * o.sx + f * o.shx + o.tx);
    ty = float(e * o.shy + f * o.sy + o.ty);
}

polygon_size measure_polygon(const polygon_f& polygon)
{
    polygon_size size = {0, 0};
    for_each_contour(polygon, [&size](const point_f*, int32_t count) {
        size.points += count;
        ++size.contours;
    });
    return size;
}
