/*
 * Fills in three steps: the stored points go through the matrix into a scratch array,
 * exact_coverage turns them into one double per pixel, and the paint is blended in by that value.
 * The image is written only in the last step, after the allocation and the computation that can
 * fail.
 */
#include "fillers/exact/exact_filler.h"

#include <cstddef>
#include <new>

#include "fillers/exact/exact_polygon_path.h"
#include "fillers/exact/exact_render_target.h"
#include "fillers/exact/exact_solid_paint.h"

namespace {

// Works in double because paint - dst can be negative: paint 0 over dst 255 at coverage 0.5 gives
// 255 - 127.5 + 0.5 = 128.
inline uint8_t mix(uint8_t paint, uint8_t dst, double coverage)
{
    // In [0, 255] for coverage in [0, 1]; + 0.5 then truncation rounds.
    return uint8_t(dst + (double(paint) - dst) * coverage + 0.5);
}

} // namespace

exact_filler::~exact_filler()
{
    delete[] device_points;
}

void exact_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                        fill_rule rule, const matrix_f& matrix)
{
    exact_render_target& t = static_cast<exact_render_target&>(target);
    const exact_polygon_path& p = static_cast<exact_polygon_path&>(path);
    const exact_solid_paint& s = static_cast<exact_solid_paint&>(paint);
    failed = false;

    // Old points are not copied across, since the loop below rewrites them; allocating before
    // deleting keeps the old array and its capacity valid on failure.
    if (p.point_count > device_capacity) {
        point_d* bigger = new (std::nothrow) point_d[p.point_count];
        if (!bigger) {
            failed = true;
            return;
        }
        delete[] device_points;
        device_points = bigger;
        device_capacity = p.point_count;
    }
    const double sx = matrix.sx, shx = matrix.shx, tx = matrix.tx;
    const double shy = matrix.shy, sy = matrix.sy, ty = matrix.ty;
    for (int32_t i = 0; i < p.point_count; ++i) {
        const double x = p.points[i].x, y = p.points[i].y;
        device_points[i] = {sx * x + shx * y + tx, shy * x + sy * y + ty};
    }
    if (!computer.compute(device_points, p.ring_sizes, p.ring_count, t.width, t.height,
                          rule)) {
        failed = true;
        return;
    }

    // c moves one entry per pixel, skipped ones included, to stay in step with x and y.
    const double* c = computer.coverage() + int64_t(computer.first_row()) * computer.width();
    for (int y = computer.first_row(); y < computer.end_row(); ++y) {
        uint8_t* row = t.pixels + ptrdiff_t(y) * t.stride;
        for (int x = 0; x < computer.width(); ++x, ++c) {
            if (*c == 0) continue;
            uint8_t* px = row + x * 4;
            px[0] = mix(s.blue, px[0], *c);
            px[1] = mix(s.green, px[1], *c);
            px[2] = mix(s.red, px[2], *c);
            px[3] = mix(255, px[3], *c);
        }
    }
}
