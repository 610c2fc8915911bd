#include "fillers/accumulation/pixel_coverage.h"

#include <algorithm>
#include <cmath>

namespace {

// x of piece p at height y, on the line through its ends.
inline double x_at(const pixel_piece& p, double y)
{
    return double(p.x0) + (y - double(p.y0)) * (double(p.x1) - double(p.x0)) /
                              (double(p.y1) - double(p.y0));
}

inline bool filled(int32_t winding, bool even_odd)
{
    return even_odd ? (winding & 1) != 0 : winding != 0;
}

} // namespace

double pixel_coverage::compute(const pixel_piece* pieces, int32_t count, double left_area,
                               bool even_odd)
{
    // The left side's winding: w0 at the top, one step per piece end on it.
    // Its integral is left_area, which fixes the integer w0.
    double step_area = 0;
    for (int32_t i = 0; i < count; ++i) {
        const pixel_piece& p = pieces[i];
        if (p.x0 == 0.0f) step_area -= 1.0 - double(p.y0);
        if (p.x1 == 0.0f) step_area += 1.0 - double(p.y1);
    }
    const int32_t w0 = int32_t(std::lround(left_area - step_area));

    heights.clear();
    heights.push_back(0.0);
    heights.push_back(1.0);
    for (int32_t i = 0; i < count; ++i) {
        heights.push_back(pieces[i].y0);
        heights.push_back(pieces[i].y1);
    }
    // Where two pieces cross: their difference in x changes sign over the
    // heights both span.
    for (int32_t i = 0; i < count; ++i) {
        const pixel_piece& a = pieces[i];
        const double a_low = std::fmin(a.y0, a.y1), a_high = std::fmax(a.y0, a.y1);
        for (int32_t j = i + 1; j < count; ++j) {
            const pixel_piece& b = pieces[j];
            const double low = std::fmax(a_low, std::fmin(b.y0, b.y1));
            const double high = std::fmin(a_high, std::fmax(b.y0, b.y1));
            if (!(low < high)) continue;
            const double d_low = x_at(a, low) - x_at(b, low);
            const double d_high = x_at(a, high) - x_at(b, high);
            if ((d_low < 0 && d_high > 0) || (d_low > 0 && d_high < 0))
                heights.push_back(low + (high - low) * d_low / (d_low - d_high));
        }
    }
    std::sort(heights.begin(), heights.end());

    double area = 0;
    for (size_t k = 0; k + 1 < heights.size(); ++k) {
        const double top = std::fmax(heights[k], 0.0);
        const double bottom = std::fmin(heights[k + 1], 1.0);
        if (!(top < bottom)) continue;
        const double mid = 0.5 * (top + bottom);
        int32_t winding = w0;
        actives.clear();
        for (int32_t i = 0; i < count; ++i) {
            const pixel_piece& p = pieces[i];
            if (p.x0 == 0.0f && double(p.y0) < mid) --winding;
            if (p.x1 == 0.0f && double(p.y1) < mid) ++winding;
            const double low = std::fmin(p.y0, p.y1), high = std::fmax(p.y0, p.y1);
            if (low < mid && mid < high)
                actives.push_back({std::fmin(std::fmax(x_at(p, mid), 0.0), 1.0),
                                   p.y1 > p.y0 ? 1 : -1});
        }
        std::sort(actives.begin(), actives.end(),
                  [](const active& a, const active& b) { return a.x < b.x; });
        double covered = 0, from = 0;
        for (const active& a : actives) {
            if (filled(winding, even_odd)) covered += a.x - from;
            winding += a.direction;
            from = a.x;
        }
        if (filled(winding, even_odd)) covered += 1.0 - from;
        area += (bottom - top) * covered;
    }
    return std::fmin(std::fmax(area, 0.0), 1.0);
}
