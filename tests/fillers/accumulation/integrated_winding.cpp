#include "integrated_winding.h"

#include <cmath>

namespace {

// The part of ring on the side of the line coord = c where keep_below says:
// coordinate x (vertical line) or y (horizontal line).
ring_d clip(const ring_d& ring, bool vertical, double c, bool keep_below)
{
    ring_d out;
    const size_t n = ring.size();
    if (n == 0) return out;
    auto coord = [&](const point_d& p) { return vertical ? p.x : p.y; };
    auto inside = [&](const point_d& p) {
        return keep_below ? coord(p) <= c : coord(p) >= c;
    };
    for (size_t i = 0; i < n; ++i) {
        const point_d& p = ring[i];
        const point_d& q = ring[(i + 1) % n];
        const bool pin = inside(p), qin = inside(q);
        if (pin != qin) {
            const double t = (c - coord(p)) / (coord(q) - coord(p));
            point_d cut = {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
            if (vertical)
                cut.x = c;
            else
                cut.y = c;
            out.push_back(cut);
        }
        if (qin) out.push_back(q);
    }
    return out;
}

double signed_area(const ring_d& ring)
{
    double a = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const point_d& p = ring[i];
        const point_d& q = ring[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

} // namespace

namespace {

// Calls out(i, part) for every i in [lo, hi) whose slab [i, i + 1] (in x
// when vertical, else in y) the rings reach, with the rings clipped to it.
// Halving the range each time keeps the work near n log(hi - lo).
template <class Out>
void split(const std::vector<ring_d>& rings, bool vertical, int lo, int hi, Out&& out)
{
    if (rings.empty()) return;
    if (hi - lo == 1) {
        out(lo, rings);
        return;
    }
    const int mid = lo + (hi - lo) / 2;
    std::vector<ring_d> below, above;
    for (const ring_d& r : rings) {
        ring_d b = clip(r, vertical, mid, true), a = clip(r, vertical, mid, false);
        if (b.size() >= 3) below.push_back(std::move(b));
        if (a.size() >= 3) above.push_back(std::move(a));
    }
    split(below, vertical, lo, mid, out);
    split(above, vertical, mid, hi, out);
}

} // namespace

std::vector<double> integrated_winding(const std::vector<ring_d>& rings, int width,
                                       int height)
{
    std::vector<double> out(size_t(width) * height, 0.0);
    // Everything outside [0, width] x [0, height] first, then halves.
    std::vector<ring_d> inside;
    for (const ring_d& r : rings) {
        ring_d c = clip(
            clip(clip(clip(r, false, 0, false), false, height, true), true, 0, false),
            true, width, true);
        if (c.size() >= 3) inside.push_back(std::move(c));
    }
    split(inside, false, 0, height, [&](int y, const std::vector<ring_d>& strip) {
        split(strip, true, 0, width, [&](int x, const std::vector<ring_d>& cell) {
            double a = 0;
            for (const ring_d& c : cell) a += signed_area(c);
            out[size_t(y) * width + x] = a;
        });
    });
    return out;
}

double rule_coverage(double a, fill_rule rule)
{
    if (rule == rule_non_zero) return std::fmin(1.0, std::fabs(a));
    const double t = a - 2.0 * std::floor(a / 2.0); // 0 <= t < 2
    return t <= 1.0 ? t : 2.0 - t;
}

std::vector<ring_d> mapped_rings(const std::vector<std::vector<point_f>>& rings,
                                 const matrix_f& m)
{
    std::vector<ring_d> out;
    for (const auto& r : rings) {
        ring_d d;
        for (const point_f& p : r)
            d.push_back({double(m.sx) * p.x + double(m.shx) * p.y + m.tx,
                         double(m.shy) * p.x + double(m.sy) * p.y + m.ty});
        out.push_back(d);
    }
    return out;
}
