// Fixtures for the AGG filler tests: a BGRA image fenced by guard bytes, a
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
#include "harness/geometry.h"

// A width x height BGRA image, cleared to opaque white, inside one block that
// also holds guard bytes before the first row, after the last row and at the
// end of every row (the stride is wider than a row). Any write outside the
// image changes a guard byte.
class guarded_image
{
public:
    static constexpr uint8_t guard = 0xa5;
    static constexpr int margin = 64;   // [bytes] before and after the image
    static constexpr int row_pad = 12;  // [bytes] after each row

    guarded_image(int w, int h) : width(w), height(h), stride(w * 4 + row_pad),
        bytes(margin * 2 + stride * h, guard), rbuf(), target(&rbuf)
    {
        rbuf.attach(&bytes[margin], w, h, stride);
        clear();
    }

    void clear()
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 4; ++x) bytes[margin + y * stride + x] = 255;
    }

    const uint8_t* pixel(int x, int y) const { return &bytes[margin + y * stride + x * 4]; }

    // Coverage of black drawn over white, 0..255, read from the blue byte.
    int coverage(int x, int y) const { return 255 - pixel(x, y)[0]; }

    // Sum of coverage / 255: the covered area in square pixels.
    double area() const
    {
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) sum += coverage(x, y);
        return sum / 255.0;
    }

    bool blank() const { return area() == 0.0; }

    // Index of the first guard byte that changed, or -1.
    long changed_guard() const
    {
        for (long i = 0; i < long(bytes.size()); ++i)
        {
            const long at = i - margin;
            const bool in_image = at >= 0 && at < long(stride) * height &&
                                  at % stride < width * 4;
            if (!in_image && bytes[i] != guard) return i;
        }
        return -1;
    }

    std::vector<uint8_t> pixels() const
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < height; ++y)
            out.insert(out.end(), pixel(0, y), pixel(0, y) + width * 4);
        return out;
    }

    const int width, height, stride;
    std::vector<uint8_t> bytes;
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
    for (const ring& r : rings)
    {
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
