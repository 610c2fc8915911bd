#include "fillers/accumulation/pixel_coverage.h"

#include <algorithm>
#include <cmath>

namespace {

// Written out: std::fmin and std::fmax are library calls here.
inline double low_of(const pixel_piece& p)
{
    return p.y0 < p.y1 ? p.y0 : p.y1;
}
inline double high_of(const pixel_piece& p)
{
    return p.y0 < p.y1 ? p.y1 : p.y0;
}

// x of piece p at height y, on the line through its ends; slope is its
// dx / dy.
inline double x_at(const pixel_piece& p, double slope, double y)
{
    return double(p.x0) + (y - double(p.y0)) * slope;
}

inline bool filled(int32_t winding, bool even_odd)
{
    return even_odd ? (winding & 1) != 0 : winding != 0;
}

} // namespace

double pixel_coverage::compute(pixel_piece* pieces, int32_t count, double left_area,
                               bool even_odd)
{
    // The left side's winding: w0 at the top, one step per piece end on it.
    // Its integral is left_area, which fixes the integer w0.
    steps.clear();
    double step_area = 0;
    for (int32_t i = 0; i < count; ++i) {
        const pixel_piece& p = pieces[i];
        if (p.x0 == 0.0f) {
            steps.push_back({p.y0, -1});
            step_area -= 1.0 - double(p.y0);
        }
        if (p.x1 == 0.0f) {
            steps.push_back({p.y1, 1});
            step_area += 1.0 - double(p.y1);
        }
    }
    std::sort(steps.begin(), steps.end(),
              [](const step& a, const step& b) { return a.y < b.y; });
    const int32_t w0 = int32_t(std::lround(left_area - step_area));

    slopes.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const pixel_piece& p = pieces[i];
        slopes[i] = p.y1 != p.y0 ? (double(p.x1) - p.x0) / (double(p.y1) - p.y0) : 0.0;
    }
    chain_at.clear();
    heights.clear();
    heights.push_back(0.0);
    heights.push_back(1.0);
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0 || pieces[i].chain != pieces[i - 1].chain) chain_at.push_back(i);
        heights.push_back(pieces[i].y0);
        heights.push_back(pieces[i].y1);
    }
    const int32_t chains = int32_t(chain_at.size());
    chain_at.push_back(count);
    // Every chain from the top down; its flat pieces say nothing of its way.
    for (int32_t c = 0; c < chains; ++c) {
        int32_t i = chain_at[c];
        while (i < chain_at[c + 1] && pieces[i].y1 == pieces[i].y0) ++i;
        if (i < chain_at[c + 1] && pieces[i].y1 < pieces[i].y0) {
            std::reverse(pieces + chain_at[c], pieces + chain_at[c + 1]);
            std::reverse(slopes.begin() + chain_at[c], slopes.begin() + chain_at[c + 1]);
        }
    }

    // Where two chains cross: walked down together, their difference in x
    // changes sign over the heights two of their pieces share.
    for (int32_t a = 0; a < chains; ++a)
        for (int32_t b = a + 1; b < chains; ++b) {
            int32_t i = chain_at[a], j = chain_at[b];
            while (i < chain_at[a + 1] && j < chain_at[b + 1]) {
                const pixel_piece &p = pieces[i], &q = pieces[j];
                const double p_high = high_of(p), q_high = high_of(q);
                const double low = std::max(low_of(p), low_of(q));
                const double high = std::min(p_high, q_high);
                if (low < high) {
                    const double d_low = x_at(p, slopes[i], low) - x_at(q, slopes[j], low);
                    const double d_high =
                        x_at(p, slopes[i], high) - x_at(q, slopes[j], high);
                    if ((d_low < 0 && d_high > 0) || (d_low > 0 && d_high < 0))
                        heights.push_back(low + (high - low) * d_low / (d_low - d_high));
                }
                if (p_high < q_high)
                    ++i;
                else
                    ++j;
            }
        }
    std::sort(heights.begin(), heights.end());

    cursor.assign(chain_at.begin(), chain_at.end() - 1);
    active_x.resize(size_t(chains));
    active_direction.resize(size_t(chains));
    int32_t left_winding = w0;
    size_t next_step = 0;
    double area = 0;
    for (size_t k = 0; k + 1 < heights.size(); ++k) {
        const double top = std::max(heights[k], 0.0);
        const double bottom = std::min(heights[k + 1], 1.0);
        if (!(top < bottom)) continue;
        const double mid = 0.5 * (top + bottom);
        for (; next_step < steps.size() && steps[next_step].y < mid; ++next_step)
            left_winding += steps[next_step].change;
        // The chains met at mid-height, by x: insertion, few chains meet in a
        // pixel. x and direction in separate arrays: a 16-byte pair built
        // and moved through memory stalls on store forwarding.
        int32_t met = 0;
        for (int32_t c = 0; c < chains; ++c) {
            int32_t& i = cursor[c];
            while (i < chain_at[c + 1] && high_of(pieces[i]) <= mid) ++i;
            if (i == chain_at[c + 1] || !(low_of(pieces[i]) < mid)) continue;
            const pixel_piece& p = pieces[i];
            const double x = std::min(std::max(x_at(p, slopes[i], mid), 0.0), 1.0);
            const int32_t direction = p.y1 > p.y0 ? 1 : -1;
            int32_t j = met++;
            for (; j > 0 && active_x[j - 1] > x; --j) {
                active_x[j] = active_x[j - 1];
                active_direction[j] = active_direction[j - 1];
            }
            active_x[j] = x;
            active_direction[j] = direction;
        }
        int32_t winding = left_winding;
        double covered = 0, from = 0;
        for (int32_t j = 0; j < met; ++j) {
            if (filled(winding, even_odd)) covered += active_x[j] - from;
            winding += active_direction[j];
            from = active_x[j];
        }
        if (filled(winding, even_odd)) covered += 1.0 - from;
        area += (bottom - top) * covered;
    }
    return std::min(std::max(area, 0.0), 1.0);
}
