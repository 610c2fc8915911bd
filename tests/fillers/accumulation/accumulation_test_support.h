// Fixtures for the accumulation filler tests: a BGRA image with canary
// bytes after every row and around the block, polygons as point lists, one
// call that fills through the filler's own builder, and a printer that
// turns a polygon into code that reproduces a failing case.
#ifndef TESTS_ACCUMULATION_ACCUMULATION_TEST_SUPPORT_H
#define TESTS_ACCUMULATION_ACCUMULATION_TEST_SUPPORT_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fillers/accumulation/accumulation_filler.h"
#include "fillers/accumulation/accumulation_render_target.h"
#include "fillers/accumulation/accumulation_shape_builder.h"
#include "harness/geometry.h"

typedef std::vector<point_f> ring_f;
typedef std::vector<ring_f> rings_f;
typedef accumulation_filler::instruction_set instruction_set;
typedef accumulation_filler::crossings crossings;

const crossings both_modes[] = {crossings::averaged, crossings::exact};

inline const char* mode_name(crossings mode)
{
    return mode == crossings::exact ? "exact crossings" : "averaged crossings";
}

// Beyond half a level, what the filler's fixed point may add to one pixel of
// a shape without crossings [levels of 255].
constexpr double slack = 1.0 / 32;

// Where many pieces meet in one pixel their roundings (each within 2^-16 of
// a pixel's area) add up: half a level of rounding plus 1/16 of a level,
// room for ~250 of them [levels].
constexpr double per_pixel = 0.5 + 1.0 / 16;

// width x height BGRA pixels, rows stride bytes apart (4 * width + row_pad),
// inside a block that starts and ends with margin canary bytes; the row_pad
// bytes after each row are canaries too.
class canary_image
{
public:
    static constexpr uint8_t canary = 0xa5;
    static constexpr int margin = 64; // [bytes]

    canary_image(int w, int h, int row_pad = 12, uint32_t background = 0xffffffffu)
        : width(w), height(h), stride(4 * w + row_pad),
          bytes(size_t(margin) * 2 + size_t(stride) * h, canary),
          target(pixels(), w, h, stride)
    {
        clear(background);
    }

    void clear(uint32_t bgra = 0xffffffffu)
    {
        const uint8_t px[4] = {uint8_t(bgra), uint8_t(bgra >> 8), uint8_t(bgra >> 16),
                               uint8_t(bgra >> 24)};
        for (int y = 0; y < height; ++y) {
            uint8_t* row = pixels() + size_t(y) * stride;
            for (int x = 0; x < width; ++x) std::memcpy(row + 4 * x, px, 4);
        }
    }

    uint8_t* pixels() { return &bytes[margin]; }
    const uint8_t* pixel(int x, int y) const
    {
        return &bytes[margin + size_t(y) * stride + x * 4];
    }
    // Coverage of black drawn over white, read from the blue byte.
    int coverage(int x, int y) const { return 255 - pixel(x, y)[0]; }

    // Offset in the block of the first canary that changed, or -1.
    long changed_canary() const
    {
        auto check = [&](size_t from, size_t to) -> long {
            for (size_t i = from; i < to; ++i)
                if (bytes[i] != canary) return long(i);
            return -1;
        };
        long at = check(0, margin);
        for (int y = 0; y < height && at < 0; ++y) {
            const size_t row = margin + size_t(y) * stride;
            at = check(row + 4 * size_t(width), row + stride);
        }
        return at >= 0 ? at : check(margin + size_t(stride) * height, bytes.size());
    }

    // The pixel bytes only, row after row.
    std::vector<uint8_t> image_bytes() const
    {
        std::vector<uint8_t> out;
        for (int y = 0; y < height; ++y)
            out.insert(out.end(), pixel(0, y), pixel(0, y) + 4 * width);
        return out;
    }

    const int width, height, stride;

private:
    std::vector<uint8_t> bytes;

public:
    accumulation_render_target target;
};

// A polygon_f record over rings owned here.
struct polygon_record
{
    explicit polygon_record(const rings_f& r) : rings(r)
    {
        for (const ring_f& ring : rings) {
            starts.push_back(ring.data());
            counts.push_back(int32_t(ring.size()));
        }
        record = {starts.data(), counts.data(), int32_t(rings.size())};
    }
    rings_f rings;
    std::vector<const point_f*> starts;
    std::vector<int32_t> counts;
    polygon_f record;
};

inline ring_f rectangle(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Fills rings once, through a filler of its own on the given path, into image.
inline void fill_once(
    canary_image& image, const rings_f& rings, fill_rule rule,
    const matrix_f& m = matrix_f(), instruction_set path = instruction_set::plain,
    argb_color color = 0xff000000u,
    accumulation_filler::crossings mode = accumulation_filler::crossings::averaged)
{
    accumulation_filler filler(path, mode);
    accumulation_shape_builder builder(&filler);
    polygon_record p(rings);
    std::unique_ptr<path_handle> handle(builder.create_path(p.record));
    std::unique_ptr<paint_handle> paint(builder.create_paint(color));
    if (!handle || !paint) return;
    filler.fill(image.target, *handle, *paint, rule, m);
    image.target.flush();
}

// The instruction sets this machine runs, plain first.
inline std::vector<instruction_set> available_paths()
{
    std::vector<instruction_set> out = {instruction_set::plain};
    const int best = int(accumulation_filler::best_available());
    for (int i = 1; i <= best; ++i) out.push_back(instruction_set(i));
    return out;
}

inline const char* path_name(instruction_set p)
{
    return p == instruction_set::plain  ? "plain"
           : p == instruction_set::sse2 ? "SSE2"
                                        : "AVX2";
}

// C++ that rebuilds rings and matrix, for failure messages.
inline std::string as_code(const rings_f& rings, const matrix_f& m)
{
    std::string out = "rings_f rings = {";
    char buf[160];
    for (const ring_f& r : rings) {
        out += "{";
        for (const point_f& p : r) {
            std::snprintf(buf, sizeof buf, "{%.9gf, %.9gf}, ", p.x, p.y);
            out += buf;
        }
        out += "}, ";
    }
    std::snprintf(
        buf, sizeof buf,
        "};\nmatrix_f m = make_matrix(%.9gf, %.9gf, %.9gf, %.9gf, %.9gf, %.9gf);", m.sx,
        m.shy, m.shx, m.sy, m.tx, m.ty);
    return out + buf;
}

#endif
