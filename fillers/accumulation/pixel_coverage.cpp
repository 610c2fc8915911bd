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

// Twice the signed area of the triangle with the origin.
inline double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

} // namespace

// compute_chords for two chords (most pixels on the exact path), straight
// through: a side meets at most two steps and a chord one. The same sums.
bool pixel_coverage::two_chords(const double* ax, const double* ay, const double* bx,
                                const double* by, const double* ex, const double* ey,
                                double left_area, bool even_odd, double& coverage)
{
    auto g = [&](int32_t c, double x, double y) {
        return ex[c] * (y - ay[c]) - ey[c] * (x - ax[c]);
    };
    const double q_at_a = g(1, ax[0], ay[0]), q_at_b = g(1, bx[0], by[0]);
    const double p_at_a = g(0, ax[1], ay[1]), p_at_b = g(0, bx[1], by[1]);
    if ((q_at_a == 0.0 && q_at_b == 0.0) || (p_at_a == 0.0 && p_at_b == 0.0)) return false;
    // Where along a segment one chord's R starts or stops holding it (t = 1
    // when it does neither), and whether it holds its start and its end.
    struct step
    {
        double t;
        int32_t first, last;
    };
    auto step_of = [](double g0, double g1) {
        const bool first = g0 > 0, last = g1 > 0;
        const double way = first != last ? g0 - g1 : 1.0;
        const double share = g0 / way;
        return step{first != last ? share : 1.0, int32_t(first), int32_t(last)};
    };
    auto one = [](step a, const double* weight) {
        return weight[a.first] * a.t + weight[a.last] * (1.0 - a.t);
    };
    auto two = [](step a, step b, const double* weight) {
        const bool a_first = a.t <= b.t;
        const double t1 = a_first ? a.t : b.t, t2 = a_first ? b.t : a.t;
        const int32_t between = a_first ? a.last + b.first : a.first + b.last;
        return weight[a.first + b.first] * t1 + weight[between] * (t2 - t1) +
               weight[a.last + b.last] * (1.0 - t2);
    };
    const double p00 = g(0, 0, 0), p10 = g(0, 1, 0), p11 = g(0, 1, 1), p01 = g(0, 0, 1);
    const double q00 = g(1, 0, 0), q10 = g(1, 1, 0), q11 = g(1, 1, 1), q01 = g(1, 0, 1);
    const double held[3] = {0, 1, 2};
    const double k_area = left_area + two(step_of(p01, p00), step_of(q01, q00), held);
    // Rounded half away from zero, as lround, without its library call.
    const int32_t k = k_area >= 0 ? int32_t(k_area + 0.5) : -int32_t(-k_area + 0.5);
    const double rule[3] = {filled(k, even_odd) ? 1.0 : 0.0, filled(k - 1, even_odd) ? 1.0 : 0.0,
                            filled(k - 2, even_odd) ? 1.0 : 0.0};
    const double change[2] = {rule[1] - rule[0], rule[2] - rule[1]};
    const double twice = two(step_of(p10, p11), step_of(q10, q11), rule) +
                         two(step_of(p11, p01), step_of(q11, q01), rule) +
                         cross(ax[0], ay[0], bx[0], by[0]) * one(step_of(q_at_a, q_at_b), change) +
                         cross(ax[1], ay[1], bx[1], by[1]) * one(step_of(p_at_a, p_at_b), change);
    const double area = 0.5 * twice;
    coverage = area < 0.0 ? 0.0 : area > 1.0 ? 1.0 : area;
    return true;
}

// A pixel whose pieces are all chords (most on the exact path: strokes
// crossing), without slabs. A chord splits the square in two, and the
// winding drops by one into the part on its left going its way (R: where
// cross(b - a, z - a) > 0, as seen with y down), so the winding at a point
// is K less the number of chords whose R holds it. By Green's theorem twice
// the covered area is the boundary integral of cross(z, dz) times the rule
// applied to the winding on the boundary's left: each face taken round with
// its inside on the left (clockwise from the top left corner, with y down).
// A stretch [t0, t1] of a segment from s with step d gives (t1 - t0)
// cross(s, d): on the square's sides 1 on the right and bottom ones and 0 on
// the others, on a chord cross(a, b) times the rule's step from its right
// to its left. Along a segment every other chord's R holds nothing, all, a
// first or a last part: the count steps at most once per chord. The left
// side's count with left_area fixes K. False for any other piece, too many
// chords, or two on one line (whose winding along it is not defined).
bool pixel_coverage::compute_chords(const pixel_piece* pieces, int32_t count, double left_area,
                                    bool even_odd, double& coverage)
{
    if (count > most_chords) return false;
    double ax[most_chords], ay[most_chords], bx[most_chords], by[most_chords];
    double ex[most_chords], ey[most_chords];
    for (int32_t c = 0; c < count; ++c) {
        const pixel_piece& p = pieces[c];
        if (!is_chord(p)) return false;
        ax[c] = p.x0;
        ay[c] = p.y0;
        bx[c] = p.x1;
        by[c] = p.y1;
        ex[c] = bx[c] - ax[c];
        ey[c] = by[c] - ay[c];
    }
    // Above zero inside chord c's R.
    auto g = [&](int32_t c, double x, double y) {
        return ex[c] * (y - ay[c]) - ey[c] * (x - ax[c]);
    };
    if (count == 2) return two_chords(ax, ay, bx, by, ex, ey, left_area, even_odd, coverage);
    // The integral along a segment of weight[m], m the number of chords but
    // skip whose R holds the point; g0[c] and g1[c] at its ends.
    auto along = [&](const double* g0, const double* g1, int32_t skip, const double* weight) {
        // Every other chord gives a step where its R starts or stops
        // holding the segment, or a step of 0 at 1.
        double at[most_chords];
        int32_t change[most_chords];
        int32_t steps = 0, m = 0;
        for (int32_t c = 0; c < count; ++c) {
            if (c == skip) continue;
            const bool first = g0[c] > 0, last = g1[c] > 0;
            m += first;
            const double way = first != last ? g0[c] - g1[c] : 1.0;
            at[steps] = first != last ? g0[c] / way : 1.0;
            change[steps++] = int32_t(last) - int32_t(first);
        }
        // Two steps or one (most pixels): put in order without branches.
        if (steps == 2) {
            const bool kept = at[0] <= at[1];
            const double t1 = kept ? at[0] : at[1], t2 = kept ? at[1] : at[0];
            const int32_t m1 = m + (kept ? change[0] : change[1]), m2 = m + change[0] + change[1];
            return weight[m] * t1 + weight[m1] * (t2 - t1) + weight[m2] * (1.0 - t2);
        }
        if (steps == 1) return weight[m] * at[0] + weight[m + change[0]] * (1.0 - at[0]);
        for (int32_t i = 1; i < steps; ++i) {
            const double t = at[i];
            const int32_t d = change[i];
            int32_t j = i;
            for (; j > 0 && at[j - 1] > t; --j) {
                at[j] = at[j - 1];
                change[j] = change[j - 1];
            }
            at[j] = t;
            change[j] = d;
        }
        double sum = 0, from = 0;
        for (int32_t j = 0; j < steps; ++j) {
            sum += weight[m] * (at[j] - from);
            from = at[j];
            m += change[j];
        }
        return sum + weight[m] * (1.0 - from);
    };
    double g00[most_chords], g10[most_chords], g11[most_chords], g01[most_chords];
    for (int32_t c = 0; c < count; ++c) {
        g00[c] = g(c, 0, 0);
        g10[c] = g(c, 1, 0);
        g11[c] = g(c, 1, 1);
        g01[c] = g(c, 0, 1);
    }
    // K: the left side's winding is K less its count, integrated left_area.
    double held[most_chords + 1] = {};
    for (int32_t m = 0; m <= count; ++m) held[m] = m;
    const double k_area = left_area + along(g01, g00, -1, held);
    // Rounded half away from zero, as lround, without its library call.
    const int32_t k = k_area >= 0 ? int32_t(k_area + 0.5) : -int32_t(-k_area + 0.5);
    double rule[most_chords + 1] = {}, step[most_chords] = {};
    for (int32_t m = 0; m <= count; ++m) rule[m] = filled(k - m, even_odd) ? 1.0 : 0.0;
    for (int32_t m = 0; m < count; ++m) step[m] = rule[m + 1] - rule[m];
    double twice = along(g10, g11, -1, rule) + along(g11, g01, -1, rule);
    for (int32_t c = 0; c < count; ++c) {
        double at_a[most_chords], at_b[most_chords];
        for (int32_t o = 0; o < count; ++o) {
            at_a[o] = g(o, ax[c], ay[c]);
            at_b[o] = g(o, bx[c], by[c]);
            if (o != c && at_a[o] == 0.0 && at_b[o] == 0.0) return false;
        }
        twice += cross(ax[c], ay[c], bx[c], by[c]) * along(at_a, at_b, c, step);
    }
    const double area = 0.5 * twice;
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
    if (compute_chords(pieces, count, left_area, even_odd, few)) return few;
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
