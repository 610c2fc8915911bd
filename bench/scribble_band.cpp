/*
 * Walks the pen first, recording its centre line, then offsets each recorded point to both sides.
 * The second pass waits for the whole walk because a normal also uses the next point.
 */
#include "bench/scribble_band.h"

#include <cmath>
#include <cstdint>

std::vector<point_f> scribble_band(int pen_steps, float width, float height, float margin)
{
    const double step = 1.5;       // [pixels] pen travel per vertex
    const double half_width = 2.5; // [pixels] half the stroke width
    const double pull =
        margin + 40; // [pixels] distance from the border where steering starts
    const double pi = 3.14159265358979323846;

    uint32_t seed = 12345; // fixed: the same polygon on every run
    auto next_unit = [&seed]() {
        seed = seed * 1664525u + 1013904223u;            // Numerical Recipes LCG
        return (seed >> 8) * (1.0 / 16777216.0) * 2 - 1; // [-1, 1)
    };

    std::vector<double> xs, ys;
    double x = width / 2, y = height / 2, heading = 0, turn = 0;
    for (int i = 0; i < pen_steps; ++i) {
        xs.push_back(x);
        ys.push_back(y);
        // The decay bounds turn below 0.04 / (1 - 0.9) = 0.4 either way.
        turn = 0.9 * turn + 0.04 * next_unit(); // [radians per step], smoothed
        heading += turn;
        const bool near_border =
            x < pull || x > width - pull || y < pull || y > height - pull;
        if (near_border) {
            const double to_centre = std::atan2(height / 2 - y, width / 2 - x);
            // Wrapped into [-pi, pi] so the pen turns the shorter way: from heading 3 to -3, -6
            // becomes about 0.28.
            double miss = std::remainder(to_centre - heading, 2 * pi);
            heading += 0.1 * miss;
        }
        x += step * std::cos(heading);
        y += step * std::sin(heading);
    }

    std::vector<point_f> left, right;
    for (int i = 0; i < pen_steps; ++i) {
        // An end point stands in for its missing neighbour; a direction needs at least two steps.
        const int a = i > 0 ? i - 1 : i, b = i + 1 < pen_steps ? i + 1 : i;
        const double dx = xs[b] - xs[a], dy = ys[b] - ys[a];
        const double len = std::hypot(dx, dy);
        const double nx = -dy / len * half_width, ny = dx / len * half_width;
        left.push_back({float(xs[i] + nx), float(ys[i] + ny)});
        right.push_back({float(xs[i] - nx), float(ys[i] - ny)});
    }
    // Reversed, so right[0] comes last and the closing edge caps the stroke's start.
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}
