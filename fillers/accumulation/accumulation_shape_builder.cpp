/*
 * Turns a polygon into flat coordinate arrays in two passes: the first counts points and contours
 * so that each array is allocated once, the second copies the points while gathering their reach
 * and box. The filler's point storage is reserved in between, so a path is returned only when that
 * has succeeded too. Paints need no such preparation.
 */
#include "fillers/accumulation/accumulation_shape_builder.h"

#include <cmath>
#include <new>

#include "fillers/accumulation/accumulation_paint.h"
#include "fillers/accumulation/accumulation_path.h"

path_handle* accumulation_shape_builder::create_path(const polygon_f& polygon)
{
    const polygon_size counted = measure_polygon(polygon);
    // A triangle and a square give 7 + 2 = 9 points, and contour_ends 4 and 9.
    const int64_t points = counted.points + counted.contours; // and each closing copy
    const int32_t contours = counted.contours;
    if (points > INT32_MAX) return nullptr;

    accumulation_path* path = new (std::nothrow) accumulation_path;
    if (!path) return nullptr;
    const int64_t size = points > 0 ? points : 1;
    path->xs = new (std::nothrow) float[size];
    path->ys = new (std::nothrow) float[size];
    path->contour_ends = new (std::nothrow) int32_t[contours > 0 ? contours : 1];
    if (!path->xs || !path->ys || !path->contour_ends ||
        !owner->reserve_points(int32_t(points))) {
        // The destructor frees whichever arrays were obtained; the others are null.
        delete path;
        return nullptr;
    }

    int32_t at = 0;
    float x_low = 0.0f, y_low = 0.0f, x_high = 0.0f, y_high = 0.0f;
    for_each_contour(polygon, [&](const point_f* p, int32_t n) {
        for (int32_t j = 0; j <= n; ++j) {
            const point_f& q = p[j < n ? j : 0];
            path->xs[at] = q.x;
            path->ys[at] = q.y;
            // The first point seeds the box, so x values 5 and 9 give 5 to 9, not 0 to 9.
            x_low = at == 0 || q.x < x_low ? q.x : x_low;
            x_high = at == 0 || q.x > x_high ? q.x : x_high;
            y_low = at == 0 || q.y < y_low ? q.y : y_low;
            y_high = at == 0 || q.y > y_high ? q.y : y_high;
            ++at;
            // NaN is kept: it makes the bound fail, which is what it should do.
            const float ax = std::fabs(q.x), ay = std::fabs(q.y);
            // Once NaN is stored, ax > NaN is false, so no later ordinary point replaces it.
            path->reach_x = ax > path->reach_x || ax != ax ? ax : path->reach_x;
            path->reach_y = ay > path->reach_y || ay != ay ? ay : path->reach_y;
        }
        path->contour_ends[path->contour_count++] = at;
    });
    path->point_count = at;
    path->x_low = x_low;
    path->y_low = y_low;
    path->x_high = x_high;
    path->y_high = y_high;
    return path;
}

paint_handle* accumulation_shape_builder::create_paint(argb_color color)
{
    return new (std::nothrow) accumulation_paint(color);
}
