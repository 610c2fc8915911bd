// Fixtures for the AGG filler tests: the guarded image behind an AGG target, a
// polygon record built from point lists, and printers that turn a failing
// case into code that reproduces it.
#ifndef TESTS_AGG_AGG_TEST_SUPPORT_H
#define TESTS_AGG_AGG_TEST_SUPPORT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <agg_rendering_buffer.h>

#include "fillers/agg/agg_render_target.h"
#include "guarded_bgra_image.h"
#include "harness/geometry.h"

// The guarded image seen through an AGG rendering buffer and render target.
struct guarded_image : guarded_bgra_image
{
    guarded_image(int w, int h) : guarded_bgra_image(w, h), rbuf(), target(&rbuf)
    {
        rbuf.attach(pixels(), unsigned(w), unsigned(h), stride);
    }

    agg::rendering_buffer rbuf;
    agg_render_target target;
};

typedef std::vector<point_f> ring;

// Owns the arrays a polygon_f points at; copies stay valid because record()
// takes the contour addresses afresh. A count below 1 pairs with a null
// contour pointer, so reading a point of it crashes instead of passing.
struct test_polygon
{
    explicit test_polygon(const std::vector<ring>& rings) : rings(rings)
    {
        for (const ring& r : rings) counts.push_back(int32_t(r.size()));
    }

    test_polygon& with_count(size_t contour, int32_t count)
    {
        counts[contour] = count;
        return *this;
    }

    // Valid until this object changes or dies.
    polygon_f record() const
    {
        pointers.clear();
        for (size_t i = 0; i < rings.size(); ++i)
            pointers.push_back(counts[i] < 1 ? nullptr : rings[i].data());
        return polygon_f{pointers.data(), counts.data(), int32_t(counts.size())};
    }

    std::vector<ring> rings;
    std::vector<int32_t> counts;
    mutable std::vector<const point_f*> pointers;
};

inline std::string to_code(float v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%.9gf", v);
    return s;
}

inline std::string to_code(const std::vector<ring>& rings)
{
    std::string s = "{";
    for (const ring& r : rings) {
        s += "{";
        for (const point_f& p : r) s += "{" + to_code(p.x) + ", " + to_code(p.y) + "}, ";
        s += "}, ";
    }
    return s + "}";
}

inline std::string to_code(const matrix_f& m)
{
    return "matrix_f{" + to_code(m.sx) + ", " + to_code(m.shy) + ", " + to_code(m.shx) +
           ", " + to_code(m.sy) + ", " + to_code(m.tx) + ", " + to_code(m.ty) + "}";
}

#endif
