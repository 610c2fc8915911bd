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

// The filled share of a slab's width: winding just left of the pixel, then
// the met pieces' x (in order) and ways across them.
inline double covered_share(const double* x, const int32_t* way, int32_t met, int32_t winding,
                            bool even_odd)
{
    double covered = 0, from = 0;
    for (int32_t j = 0; j < met; ++j) {
        if (filled(winding, even_odd)) covered += x[j] - from;
        winding += way[j];
        from = x[j];
    }
    if (filled(winding, even_odd)) covered += 1.0 - from;
    return covered;
}

// A piece from side to side of the square, not along one of its lines.
inline bool is_chord(const pixel_piece& p)
{
    const bool start_on = p.x0 == 0.0f || p.x0 == 1.0f || p.y0 == 0.0f || p.y0 == 1.0f;
    const bool end_on = p.x1 == 0.0f || p.x1 == 1.0f || p.y1 == 0.0f || p.y1 == 1.0f;
    const bool along = (p.x0 == p.x1 && (p.x0 == 0.0f || p.x0 == 1.0f)) ||
                       (p.y0 == p.y1 && (p.y0 == 0.0f || p.y0 == 1.0f));
    return start_on && end_on && !along;
}

// The part [lo, hi] of a segment, as the share t of its way from one end to
// the other, where g, g0 at that end and g1 at the other and linear along it,
// is above zero ([1, 1] when nowhere).
struct span
{
    double lo, hi;
};
inline span above_zero(double g0, double g1)
{
    if (g0 > 0) return {0.0, g1 > 0 ? 1.0 : g0 / (g0 - g1)};
    if (g1 > 0) return {g0 / (g0 - g1), 1.0};
    return {1.0, 1.0};
}
inline double length_of(span a)
{
    return a.hi > a.lo ? a.hi - a.lo : 0.0;
}
inline double length_of(span a, span b)
{
    return length_of({a.lo > b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi});
}

// Twice the signed area of the triangle with the origin.
inline double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

} // namespace

// A pixel whose two pieces are chords (the commonest on the exact path: two
// strokes crossing), without slabs. A chord splits the square in two, and
// the winding drops by one into the part on its left going its way (R, as
// seen with y down: where cross(b - a, z - a) > 0), so the winding is K less
// the number of chords whose R holds the point, and the areas of R_p, R_q
// and their meet give the coverage. An area comes from Green's theorem: the
// region's boundary is parts of the square's sides and of the chords, and a
// part [lo, hi] of a segment from s with step d gives (hi - lo) cross(s, d)
// to twice the area; taken round the square clockwise from the top left
// corner that is 1 on the right and bottom sides and 0 on the others. The
// left side's share of R_p and R_q with left_area fixes K. False for chords
// on one line (their meet's boundary would count the line twice).
bool pixel_coverage::compute_two_chords(const pixel_piece* pieces, double left_area,
                                        bool even_odd, double& coverage)
{
    const pixel_piece &p = pieces[0], &q = pieces[1];
    if (!is_chord(p) || !is_chord(q)) return false;
    const double pax = p.x0, pay = p.y0, pex = double(p.x1) - pax, pey = double(p.y1) - pay;
    const double qax = q.x0, qay = q.y0, qex = double(q.x1) - qax, qey = double(q.y1) - qay;
    // Above zero inside R of each chord.
    auto g_p = [&](double x, double y) { return pex * (y - pay) - pey * (x - pax); };
    auto g_q = [&](double x, double y) { return qex * (y - qay) - qey * (x - qax); };
    const double q_at_p0 = g_q(pax, pay), q_at_p1 = g_q(p.x1, p.y1);
    if (q_at_p0 == 0.0 && q_at_p1 == 0.0) return false;
    // The sides as walked: right from (1, 0) down, bottom from (1, 1) left,
    // left from (0, 1) up.
    const double p00 = g_p(0, 0), p10 = g_p(1, 0), p11 = g_p(1, 1), p01 = g_p(0, 1);
    const double q00 = g_q(0, 0), q10 = g_q(1, 0), q11 = g_q(1, 1), q01 = g_q(0, 1);
    const span p_right = above_zero(p10, p11), p_bottom = above_zero(p11, p01);
    const span q_right = above_zero(q10, q11), q_bottom = above_zero(q11, q01);
    const span p_left = above_zero(p01, p00), q_left = above_zero(q01, q00);
    const double p_chord = cross(pax, pay, p.x1, p.y1), q_chord = cross(qax, qay, q.x1, q.y1);
    const double area_p = 0.5 * (length_of(p_right) + length_of(p_bottom) + p_chord);
    const double area_q = 0.5 * (length_of(q_right) + length_of(q_bottom) + q_chord);
    const double area_both =
        0.5 * (length_of(p_right, q_right) + length_of(p_bottom, q_bottom) +
               length_of(above_zero(q_at_p0, q_at_p1)) * p_chord +
               length_of(above_zero(g_p(qax, qay), g_p(q.x1, q.y1))) * q_chord);
    // Rounded half away from zero, as lround, without its library call.
    const double k_area = left_area + length_of(p_left) + length_of(q_left);
    const int32_t k = k_area >= 0 ? int32_t(k_area + 0.5) : -int32_t(-k_area + 0.5);
    const double one = area_p + area_q - 2 * area_both; // in R of one chord
    const double area = (filled(k, even_odd) ? 1.0 - one - area_both : 0.0) +
                        (filled(k - 1, even_odd) ? one : 0.0) +
                        (filled(k - 2, even_odd) ? area_both : 0.0);
    coverage = area < 0.0 ? 0.0 : area > 1.0 ? 1.0 : area;
    return true;
}

// The same slabs for a pixel of few pieces (most that take the exact path
// hold two or three strands of one or two pieces each), on the stack and
// without chains: crossings between every two pieces of different chains,
// and at each slab's mid-height every piece is looked at. Cheaper than the
// chain walk below up to a few dozen pieces; false when the crossings do
// not fit its arrays.
bool pixel_coverage::compute_few(const pixel_piece* pieces, int32_t count, double left_area,
                                 bool even_odd, double& coverage)
{
    constexpr int32_t most_crossings = 48;
    constexpr int32_t most_heights = 2 + 2 * most_few + most_crossings;
    double x0[most_few], y0[most_few], slope[most_few], low[most_few], high[most_few];
    int32_t direction[most_few];
    uint32_t chain_of[most_few];
    double heights[most_heights];
    int32_t height_count = 0, crossing_count = 0;
    heights[height_count++] = 0.0;
    heights[height_count++] = 1.0;
    // The left side's winding: w0 at the top, a step where a piece starts
    // (down one) or ends (up one) on x = 0; its integral fixes w0.
    double step_y[2 * most_few];
    int32_t step_change[2 * most_few];
    int32_t step_count = 0;
    double step_area = 0;
    int32_t sloped = 0; // pieces that span a height, packed at the front
    for (int32_t i = 0; i < count; ++i) {
        const pixel_piece& p = pieces[i];
        if (p.x0 == 0.0f) {
            step_y[step_count] = p.y0;
            step_change[step_count++] = -1;
            step_area -= 1.0 - double(p.y0);
        }
        if (p.x1 == 0.0f) {
            step_y[step_count] = p.y1;
            step_change[step_count++] = 1;
            step_area += 1.0 - double(p.y1);
        }
        // Every piece's ends bound slabs: a flat one may step the left side.
        heights[height_count++] = p.y0;
        heights[height_count++] = p.y1;
        if (p.y0 == p.y1) continue;
        const int32_t k = sloped++;
        x0[k] = p.x0;
        y0[k] = p.y0;
        slope[k] = (double(p.x1) - p.x0) / (double(p.y1) - p.y0);
        low[k] = p.y0 < p.y1 ? p.y0 : p.y1;
        high[k] = p.y0 < p.y1 ? p.y1 : p.y0;
        direction[k] = p.y1 > p.y0 ? 1 : -1;
        // Where it crosses an earlier piece of another chain: the difference
        // in x changes sign over the heights the two share.
        for (int32_t j = 0; j < k; ++j) {
            if (chain_of[j] == p.chain) continue;
            const double from = low[k] > low[j] ? low[k] : low[j];
            const double to = high[k] < high[j] ? high[k] : high[j];
            if (!(from < to)) continue;
            const double d_from =
                (x0[k] + (from - y0[k]) * slope[k]) - (x0[j] + (from - y0[j]) * slope[j]);
            const double d_to =
                (x0[k] + (to - y0[k]) * slope[k]) - (x0[j] + (to - y0[j]) * slope[j]);
            if ((d_from < 0 && d_to > 0) || (d_from > 0 && d_to < 0)) {
                if (crossing_count++ == most_crossings) return false;
                heights[height_count++] = from + (to - from) * d_from / (d_from - d_to);
            }
        }
        chain_of[k] = p.chain;
    }
    // Rounded half away from zero, as lround, without its library call.
    const double w0_area = left_area - step_area;
    const int32_t w0 = w0_area >= 0 ? int32_t(w0_area + 0.5) : -int32_t(-w0_area + 0.5);
    for (int32_t i = 1; i < height_count; ++i) {
        const double h = heights[i];
        int32_t j = i;
        for (; j > 0 && heights[j - 1] > h; --j) heights[j] = heights[j - 1];
        heights[j] = h;
    }

    double area = 0;
    double active_x[most_few];
    int32_t active_direction[most_few];
    for (int32_t k = 0; k + 1 < height_count; ++k) {
        const double top = heights[k] > 0.0 ? heights[k] : 0.0;
        const double bottom = heights[k + 1] < 1.0 ? heights[k + 1] : 1.0;
        if (!(top < bottom)) continue;
        const double mid = 0.5 * (top + bottom);
        int32_t winding = w0;
        for (int32_t i = 0; i < step_count; ++i)
            if (step_y[i] < mid) winding += step_change[i];
        // The pieces met at mid-height, by x.
        int32_t met = 0;
        for (int32_t i = 0; i < sloped; ++i) {
            if (!(low[i] < mid && mid < high[i])) continue;
            double x = x0[i] + (mid - y0[i]) * slope[i];
            x = x < 0.0 ? 0.0 : x > 1.0 ? 1.0 : x;
            int32_t j = met++;
            for (; j > 0 && active_x[j - 1] > x; --j) {
                active_x[j] = active_x[j - 1];
                active_direction[j] = active_direction[j - 1];
            }
            active_x[j] = x;
            active_direction[j] = direction[i];
        }
        area += (bottom - top) *
                covered_share(active_x, active_direction, met, winding, even_odd);
    }
    coverage = area < 0.0 ? 0.0 : area > 1.0 ? 1.0 : area;
    return true;
}

double pixel_coverage::compute(pixel_piece* pieces, int32_t count, double left_area,
                               bool even_odd)
{
    double few = 0;
    if (count == 2 && compute_two_chords(pieces, left_area, even_odd, few)) return few;
    if (count <= most_few && compute_few(pieces, count, left_area, even_odd, few)) return few;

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
        area += (bottom - top) * covered_share(active_x.data(), active_direction.data(), met,
                                               left_winding, even_odd);
    }
    return std::min(std::max(area, 0.0), 1.0);
}
