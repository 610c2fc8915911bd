// Float vertices, unsnapped, scale 1, no shift: snapping to a 1/32 or 1/64 pixel
// grid buys time but makes the mean error larger. stbtt_Rasterize writes only 8-bit
// bitmaps, so the bitmap and blend stay. Calls tried: docs/fillers.md (stb).

#include "fillers/stb/stb_filler.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

// The implementation is compiled here, once, private to this file and with
// float vertices: Debian's prebuilt library has short ones.
#define stbtt_vertex stb_float_vertex
#define stbtt_vertex_type float
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "fillers/stb/stb_polygon_path.h"
#include "fillers/stb/stb_render_target.h"
#include "harness/bgra_solid_paint.h"

namespace {

// a clamped to [low, high].
inline int clamp_to(double a, int low, int high)
{
    return a < low ? low : a > high ? high : int(a);
}

// Added to every y, and so to the bitmap's first row: the rasterizer trims
// edges that end above its first row only when that row is not 0; with
// row 0 they would add negative area.
const int row_lift = 1;

} // namespace

stb_filler* stb_filler::create(int width, int height)
{
    stb_filler* f = new (std::nothrow) stb_filler;
    if (!f) return nullptr;
    const int64_t size = int64_t(width > 0 ? width : 1) * (height > 0 ? height : 1);
    f->coverage = new (std::nothrow) uint8_t[size_t(size)];
    if (!f->coverage) {
        delete f;
        return nullptr;
    }
    f->coverage_size = size;
    return f;
}

stb_filler::~stb_filler()
{
    delete[] vertices;
    delete[] coverage;
}

bool stb_filler::reserve(int32_t point_count)
{
    if (point_count <= vertex_capacity) return true;
    stb_float_vertex* bigger = new (std::nothrow) stb_float_vertex[size_t(point_count)];
    if (!bigger) return false;
    delete[] vertices;
    vertices = bigger;
    vertex_capacity = point_count;
    return true;
}

void stb_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                      fill_rule rule, const matrix_f& matrix)
{
    if (rule != rule_non_zero) return;
    stb_render_target& t = static_cast<stb_render_target&>(target);
    const stb_polygon_path& p = static_cast<stb_polygon_path&>(path);
    const bgra_solid_paint& s = static_cast<bgra_solid_paint&>(paint);
    if (p.point_count == 0) return;

    const double a = matrix.sx, b = matrix.shx, c = matrix.tx;
    const double d = matrix.shy, e = matrix.sy, f = double(matrix.ty) + row_lift;
    double low_x = HUGE_VAL, high_x = -HUGE_VAL, low_y = HUGE_VAL, high_y = -HUGE_VAL;
    int32_t at = 0;
    for (int32_t k = 0; k < p.contour_count; ++k) {
        const int32_t end = at + p.counts[k];
        for (int32_t i = at; i < end; ++i) {
            const double x = p.points[i].x, y = p.points[i].y;
            stb_float_vertex& v = vertices[i];
            v.x = float(a * x + b * y + c);
            v.y = float(d * x + e * y + f);
            v.type = i == at ? STBTT_vmove : STBTT_vline;
            if (v.x < low_x) low_x = v.x;
            if (v.x > high_x) high_x = v.x;
            if (v.y < low_y) low_y = v.y;
            if (v.y > high_y) high_y = v.y;
        }
        at = end;
    }

    // Only the polygon's box within the image: the rasterizer visits every
    // pixel of the bitmap it is given.
    const int x0 = clamp_to(std::floor(low_x), 0, t.width);
    const int x1 = clamp_to(std::ceil(high_x), 0, t.width);
    const int y0 = clamp_to(std::floor(low_y) - row_lift, 0, t.height);
    const int y1 = clamp_to(std::ceil(high_y) - row_lift, 0, t.height);
    if (x0 >= x1 || y0 >= y1 || int64_t(x1 - x0) * (y1 - y0) > coverage_size) return;

    stbtt__bitmap bitmap;
    bitmap.w = x1 - x0;
    bitmap.h = y1 - y0;
    bitmap.stride = bitmap.w;
    bitmap.pixels = coverage;
    // No curves, so the flatness is never used; scale 1, no shift.
    stbtt_Rasterize(&bitmap, 0.35f, vertices, p.point_count, 1.0f, 1.0f, 0.0f, 0.0f, x0,
                    y0 + row_lift, 0, nullptr);

    for (int r = 0; r < bitmap.h; ++r) {
        const uint8_t* cover = coverage + ptrdiff_t(r) * bitmap.stride;
        uint8_t* row = t.pixels + ptrdiff_t(y0 + r) * t.stride + ptrdiff_t(x0) * 4;
        for (int i = 0; i < bitmap.w; ++i) {
            const unsigned c = cover[i];
            if (c == 0) continue;
            uint8_t* q = row + i * 4;
            if (c == 255) {
                std::memcpy(q, &s.color.pixel, 4);
                continue;
            }
            blend_coverage(q, s.color, c);
        }
    }
}
