#include "crossing_cases.h"

#include <cmath>
#include <vector>

namespace {

// {n/k} about (cx, cy): point i at angle 2 pi i k / n. When k and n share
// a factor g the ring goes round the {n/g / k/g} star g times over.
ring_f star(random_source& r, double cx, double cy, double radius, double jitter)
{
    const int n = 3 + r.below(22), k = 1 + r.below(n / 2 > 0 ? n / 2 : 1);
    const double turn = r.uniform(0, two_pi);
    ring_f ring;
    for (int i = 0; i < n; ++i) {
        const double a = turn + two_pi * double(i * k % n) / n;
        ring.push_back({float(cx + radius * std::cos(a) + r.uniform(-jitter, jitter)),
                        float(cy + radius * std::sin(a) + r.uniform(-jitter, jitter))});
    }
    return ring;
}

// Rotation, scale, shear and a shift about the image's centre.
matrix_f random_matrix(random_source& r, int width, int height, double scale_low,
                       double scale_high)
{
    const double angle = r.uniform(0, two_pi), scale = r.uniform(scale_low, scale_high);
    const double shear = r.uniform(-0.3, 0.3);
    const double cx = width / 2.0, cy = height / 2.0;
    const double sx = scale * std::cos(angle), sy = scale * std::cos(angle);
    const double shy = scale * std::sin(angle), shx = -scale * std::sin(angle) + shear;
    const double tx = cx - (sx * cx + shx * cy) + r.uniform(-width / 4.0, width / 4.0);
    const double ty = cy - (shy * cx + sy * cy) + r.uniform(-height / 4.0, height / 4.0);
    return make_matrix(float(sx), float(shy), float(shx), float(sy), float(tx), float(ty));
}

} // namespace

const char* family_name(int family)
{
    static const char* const names[family_count] = {
        "stars {n/k}",     "contours traced over", "spirals",
        "slivers",         "sub-pixel rings",      "far coordinates",
        "flat edges",      "jittered strokes",     "accumulation fuzz",
        "chained contours"};
    return family >= 0 && family < family_count ? names[family] : "?";
}

fuzz_case make_crossing_case(int family, uint64_t seed)
{
    if (family == family_fuzz) return make_fuzz_case(seed);
    random_source r{seed * 0x100000001b3ull + uint64_t(family)};
    fuzz_case c;
    c.width = 8 + r.below(33);
    c.height = 8 + r.below(25);
    const double cx = c.width / 2.0, cy = c.height / 2.0;
    double scale_low = 0.5, scale_high = 2.0;
    switch (family) {
    case family_star: {
        const double jitter = r.below(2) ? 0.0 : r.uniform(0, 0.5);
        c.rings.push_back(star(r, cx, cy, r.uniform(1, c.width), jitter));
        break;
    }
    case family_traced: {
        // A small polygon traced 2 to 8 times in one ring; now and then a
        // second ring runs it the other way round a number of times.
        const int n = 3 + r.below(6), passes = 2 + r.below(7);
        const double radius = r.uniform(0.3, c.width / 2.0);
        ring_f contour;
        for (int i = 0; i < n; ++i) {
            const double a = two_pi * (i + r.uniform(-0.3, 0.3)) / n;
            const double d = radius * r.uniform(0.3, 1.0);
            contour.push_back({float(cx + d * std::cos(a)), float(cy + d * std::sin(a))});
        }
        ring_f ring;
        for (int p = 0; p < passes; ++p) ring.insert(ring.end(), contour.begin(), contour.end());
        c.rings.push_back(ring);
        if (r.below(3) == 0) {
            ring_f back(contour.rbegin(), contour.rend());
            ring_f ring2;
            for (int p = r.below(passes); p >= 0; --p)
                ring2.insert(ring2.end(), back.begin(), back.end());
            c.rings.push_back(ring2);
        }
        break;
    }
    case family_spiral: {
        // Turns 1 to 8 round the centre, outwards, then straight back in:
        // the winding rises by one per turn towards the middle.
        const int turns = 1 + r.below(8);
        const double inner = r.uniform(0, 2), outer = inner + r.uniform(0.5, c.width / 2.0);
        const int per_turn = 6 + r.below(40);
        ring_f ring;
        for (int i = 0; i <= turns * per_turn; ++i) {
            const double f = double(i) / (turns * per_turn);
            const double a = two_pi * i / per_turn, d = inner + (outer - inner) * f;
            ring.push_back({float(cx + d * std::cos(a)), float(cy + d * std::sin(a))});
        }
        c.rings.push_back(ring);
        if (r.below(2)) scale_low = scale_high = 1.0;
        break;
    }
    case family_sliver: {
        // Long thin triangles and quadrilaterals across each other.
        const int count = 1 + r.below(6);
        for (int s = 0; s < count; ++s) {
            const double a = r.uniform(0, two_pi), length = r.uniform(2, 2.0 * c.width);
            const double thick = std::pow(10.0, r.uniform(-4, -0.3));
            const double ux = std::cos(a), uy = std::sin(a);
            const double ox = cx + r.uniform(-cx, cx), oy = cy + r.uniform(-cy, cy);
            ring_f ring = {{float(ox - ux * length / 2), float(oy - uy * length / 2)},
                           {float(ox + ux * length / 2), float(oy + uy * length / 2)},
                           {float(ox + ux * length / 2 - uy * thick),
                            float(oy + uy * length / 2 + ux * thick)}};
            if (r.below(2))
                ring.push_back({float(ox - ux * length / 2 - uy * thick),
                                float(oy - uy * length / 2 + ux * thick)});
            c.rings.push_back(ring);
        }
        break;
    }
    case family_sub_pixel: {
        // Tiny rings, many in a few pixels, some of them stars.
        const int count = 2 + r.below(12);
        const double px = r.uniform(1, c.width - 3), py = r.uniform(1, c.height - 3);
        for (int s = 0; s < count; ++s)
            c.rings.push_back(star(r, px + r.uniform(0, 2), py + r.uniform(0, 2),
                                   r.uniform(0.02, 1.2), r.uniform(0, 0.05)));
        scale_low = 0.8;
        scale_high = 1.2;
        break;
    }
    case family_jitter: {
        // A wandering centre line in steps of 0.01 to 0.6 pixels, each point
        // jittered and now and then stepping back over the last ones (as a
        // hand-held pen's samples do); the ring runs out along one side of
        // the stroke and back along the other, or, with no width, back
        // along the same points. Strokes may cross themselves.
        const int strokes = 1 + r.below(3);
        for (int s = 0; s < strokes; ++s) {
            const int steps = 20 + r.below(300);
            const double step = std::pow(10.0, r.uniform(-2, -0.2));
            const double jitter = r.below(2) ? 0.0 : step * r.uniform(0, 0.5);
            const double half_width = r.below(4) == 0 ? 0.0 : std::pow(10.0, r.uniform(-2, 0.5));
            double x = r.uniform(0, c.width), y = r.uniform(0, c.height);
            double heading = r.uniform(0, two_pi);
            std::vector<double> xs, ys, hs;
            for (int i = 0; i < steps; ++i) {
                heading += r.uniform(-0.6, 0.6);
                const double back = r.below(4) == 0 ? -1.0 : 1.0;
                x += back * step * std::cos(heading) + r.uniform(-jitter, jitter);
                y += back * step * std::sin(heading) + r.uniform(-jitter, jitter);
                xs.push_back(x);
                ys.push_back(y);
                hs.push_back(heading);
            }
            ring_f ring;
            for (int i = 0; i < steps; ++i)
                ring.push_back({float(xs[i] - half_width * std::sin(hs[i])),
                                float(ys[i] + half_width * std::cos(hs[i]))});
            for (int i = steps - 1; i >= 0; --i)
                ring.push_back({float(xs[i] + half_width * std::sin(hs[i])),
                                float(ys[i] - half_width * std::cos(hs[i]))});
            c.rings.push_back(ring);
        }
        if (r.below(2)) scale_low = scale_high = 1.0;
        break;
    }
    case family_chained: {
        // Contours chained through one vertex, as a hand-lettered word's
        // outlines are: the ring goes from the hub out to a contour's first
        // point, round the contour and straight back, so that each edge to
        // a contour is traced back exactly by the one from it. A larger
        // image, so that those edges span more than a dozen pixels.
        c.width = 40 + r.below(41);
        c.height = 40 + r.below(33);
        const float hub_x = float(r.uniform(0, c.width)), hub_y = float(r.uniform(0, c.height));
        const int contours = 2 + r.below(6);
        ring_f ring;
        for (int k = 0; k < contours; ++k) {
            const double ox = r.uniform(0, c.width), oy = r.uniform(0, c.height);
            const double radius = r.uniform(1, c.width / 4.0);
            const int n = 3 + r.below(8);
            ring.push_back({hub_x, hub_y});
            const size_t start = ring.size();
            for (int i = 0; i < n; ++i) {
                const double a = two_pi * (i + r.uniform(-0.4, 0.4)) / n;
                const double d = radius * r.uniform(0.3, 1.0);
                ring.push_back({float(ox + d * std::cos(a)), float(oy + d * std::sin(a))});
            }
            ring.push_back(ring[start]);
        }
        c.rings.push_back(ring);
        scale_low = 0.8;
        scale_high = 1.5;
        break;
    }
    case family_far: {
        // Points out to a million pixels whose edges still cross the image.
        const double radius = std::pow(10.0, r.uniform(2, 6));
        c.rings.push_back(star(r, cx + r.uniform(-radius, radius) * 0.001,
                               cy + r.uniform(-radius, radius) * 0.001, radius, 0));
        if (r.below(2)) c.rings.push_back(star(r, cx, cy, r.uniform(2, c.width), 0.1));
        scale_low = scale_high = 1.0;
        break;
    }
    }
    if (family == family_flat) {
        // Staircases and boxes on a grid of quarter pixels, so that many
        // edges lie on pixel lines; some traced twice, some the other way.
        const int count = 1 + r.below(5);
        for (int s = 0; s < count; ++s) {
            const int steps = 1 + r.below(5);
            double x = r.below(4 * c.width) / 4.0 - 2, y = r.below(4 * c.height) / 4.0 - 2;
            ring_f ring = {{float(x), float(y)}};
            for (int k = 0; k < steps; ++k) {
                x += (1 + r.below(4 * c.width / 2)) / 4.0 * (r.below(2) ? 1 : -1);
                ring.push_back({float(x), float(y)});
                y += (1 + r.below(4 * c.height / 2)) / 4.0 * (r.below(2) ? 1 : -1);
                ring.push_back({float(x), float(y)});
            }
            ring.push_back({ring[0].x, float(y)});
            if (r.below(3) == 0) {
                const ring_f once = ring;
                ring.insert(ring.end(), once.begin(), once.end());
            }
            if (r.below(3) == 0) ring = ring_f(ring.rbegin(), ring.rend());
            c.rings.push_back(ring);
        }
        // Whole-pixel moves, quarter turns and mirrors keep edges flat and
        // on pixel lines; a scale of 1.5 moves some between them.
        const float scale = r.below(3) == 0 ? 1.5f : 1.0f;
        const int turn = r.below(4);
        const float cs[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
        const float sx = scale * cs[turn], shy = scale * sn[turn];
        c.matrix = make_matrix(sx, shy, -shy * (r.below(2) ? 1 : -1),
                               sx * (r.below(2) ? 1 : -1), float(r.below(c.width)),
                               float(r.below(c.height)));
        return c;
    }
    c.matrix = random_matrix(r, c.width, c.height, scale_low, scale_high);
    return c;
}
