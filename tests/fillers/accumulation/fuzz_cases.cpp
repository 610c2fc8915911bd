/*
 * Turns one seed into a ring and a matrix: the seed starts a single generator, and the image size,
 * the kind of ring, its points and the matrix are drawn from it in turn. Each draw moves the state
 * on, so adding, dropping or reordering one changes what later draws give for the same seed. The
 * number of seeds to run can come from the environment.
 */
#include "fuzz_cases.h"

#include <cmath>
#include <cstdlib>

namespace {

const double two_pi = 6.283185307179586;

// splitmix64: the same numbers on every machine and library.
struct random_source
{
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi)
    {
        // The top 53 bits fit a double exactly, so the share of the range is in [0, 1).
        return lo + (hi - lo) * double(next() >> 11) * 0x1p-53;
    }
    int below(int n) { return int(next() % uint64_t(n)); }
};

} // namespace

fuzz_case make_fuzz_case(uint64_t seed)
{
    random_source r{seed};
    fuzz_case c;
    c.width = 8 + r.below(41);
    c.height = 8 + r.below(33);
    ring_f ring;
    const int kind = r.below(3);
    if (kind == 0) {
        // Long edges crossing each other and the image's sides.
        const int n = 3 + r.below(38);
        for (int i = 0; i < n; ++i)
            ring.push_back({float(r.uniform(-12, c.width + 12)),
                            float(r.uniform(-12, c.height + 12))});
    } else if (kind == 1) {
        // A pen wandering in sub-pixel steps, closed back to its start.
        double x = r.uniform(0, c.width), y = r.uniform(0, c.height);
        double heading = r.uniform(0, two_pi), turn = 0;
        const int n = 50 + r.below(400);
        const double step = r.uniform(0.02, 0.6);
        for (int i = 0; i < n; ++i) {
            ring.push_back({float(x), float(y)});
            // Part of the last turn carries over, so the pen curves instead of shaking; the turn
            // stays within 0.5 / (1 - 0.8) = 2.5 radians.
            turn = 0.8 * turn + r.uniform(-0.5, 0.5);
            heading += turn;
            const double s = step * r.uniform(0.1, 1.9);
            x += s * std::cos(heading);
            y += s * std::sin(heading);
        }
    } else {
        // A star {p/q} with jittered points.
        const int p = 5 + r.below(9), q = 2 + r.below(3);
        const double cx = r.uniform(0, c.width), cy = r.uniform(0, c.height);
        const double radius = r.uniform(2, 2 * c.width);
        for (int i = 0; i < p; ++i) {
            // A shared factor repeats the points: p = 6, q = 2 visits 0, 2, 4, 0, 2, 4, a triangle
            // traced twice, its rounds apart only by the jitter.
            const double a = two_pi * (i * q % p) / p;
            ring.push_back({float(cx + radius * std::cos(a) + r.uniform(-0.3, 0.3)),
                            float(cy + radius * std::sin(a) + r.uniform(-0.3, 0.3))});
        }
    }
    c.rings = {ring};
    const double angle = r.uniform(0, two_pi), scale = r.uniform(0.5, 2.0);
    const double shear = r.uniform(-0.3, 0.3);
    const double cx = c.width / 2.0, cy = c.height / 2.0;
    // The determinant is scale * (scale - shear * sin(angle)), at least 0.5 * (0.5 - 0.3) = 0.1,
    // so the matrix never flattens a ring to a line.
    const double sx = scale * std::cos(angle), sy = scale * std::cos(angle);
    const double shy = scale * std::sin(angle), shx = -scale * std::sin(angle) + shear;
    // About the image's centre, then moved by up to a third of it.
    const double tx =
        cx - (sx * cx + shx * cy) + r.uniform(-c.width / 3.0, c.width / 3.0);
    const double ty =
        cy - (shy * cx + sy * cy) + r.uniform(-c.height / 3.0, c.height / 3.0);
    c.matrix =
        make_matrix(float(sx), float(shy), float(shx), float(sy), float(tx), float(ty));
    return c;
}

uint64_t fuzz_case_count(uint64_t fallback)
{
    const char* v = std::getenv("ACCUMULATION_FUZZ_CASES");
    if (!v) return fallback;
    // Digits only: strtoull would take "-1" as 2^64 - 1.
    if (*v < '0' || *v > '9') return fallback;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    // The whole text must be the number: "12x" stops at the x and gives fallback, as does "0".
    return *end == '\0' && n > 0 ? uint64_t(n) : fallback;
}
