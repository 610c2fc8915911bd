#include "fillers/freetype/freetype_filler.h"

#include <cmath>
#include <cstring>
#include <new>

#include "fillers/freetype/freetype_polygon_path.h"
#include "fillers/freetype/freetype_render_target.h"
#include "fillers/freetype/freetype_solid_paint.h"

namespace
{

// Source-over of an opaque colour at coverage c (0..255), rounded.
inline uint8_t mix(uint8_t color, uint8_t dst, unsigned c)
{
    return uint8_t((color * c + dst * (255u - c) + 127u) / 255u);
}

template <class Span_target>
void blend_spans(int y, int count, const FT_Span* spans, void* user)
{
    const Span_target& t = *static_cast<const Span_target*>(user);
    // FreeType already clips to the clip box; rows and columns are checked
    // again because a write outside the image would corrupt memory.
    if (y < 0 || y >= t.height) return;
    // Rows count up from the bottom of the image.
    uint8_t* row = t.pixels + ptrdiff_t(t.height - 1 - y) * t.stride;
    for (int i = 0; i < count; ++i) {
        int x = spans[i].x;
        int end = x + spans[i].len;
        if (x < 0) x = 0;
        if (end > t.width) end = t.width;
        const unsigned c = spans[i].coverage;
        if (c == 255) {
            for (int j = x; j < end; ++j)
                std::memcpy(row + j * 4, &t.pixel, 4);
            continue;
        }
        for (int j = x; j < end; ++j) {
            uint8_t* p = row + j * 4;
            p[0] = mix(t.blue, p[0], c);
            p[1] = mix(t.green, p[1], c);
            p[2] = mix(t.red, p[2], c);
            p[3] = mix(255, p[3], c);
        }
    }
}

template <class T>
bool grow(T*& array, int32_t size)
{
    T* bigger = new (std::nothrow) T[size];
    if (!bigger) return false;
    delete[] array;
    array = bigger;
    return true;
}

// An outline record over arrays this filler owns; counts fit in a short.
FT_Outline outline_over(FT_Vector* points, char* tags, short* contours,
                        int32_t point_count, int32_t contour_count, int flags)
{
    FT_Outline o;
    o.n_points = short(point_count);
    o.n_contours = short(contour_count);
    o.points = points;
    o.tags = tags;
    o.contours = contours;
    o.flags = flags;
    return o;
}

} // namespace

freetype_filler* freetype_filler::create()
{
    freetype_filler* f = new (std::nothrow) freetype_filler;
    if (!f) return nullptr;
    if (FT_Init_FreeType(&f->library) != 0) {
        f->library = nullptr;
        delete f;
        return nullptr;
    }
    return f;
}

freetype_filler::~freetype_filler()
{
    if (library) FT_Done_FreeType(library);
    delete[] work_points;
    delete[] work_tags;
    delete[] work_contours;
    delete[] band_points;
    delete[] band_tags;
    delete[] band_contours;
}

bool freetype_filler::reserve(int32_t points, int32_t contours)
{
    if (points > point_capacity) {
        if (!grow(work_points, points)) return false;
        if (!grow(work_tags, points)) return false;
        std::memset(work_tags, FT_CURVE_TAG_ON, size_t(points));
        point_capacity = points;
    }
    if (contours > contour_capacity) {
        if (!grow(work_contours, contours)) return false;
        contour_capacity = contours;
    }
    const bool needs_bands = points > outline_limit || contours > outline_limit;
    if (needs_bands && !band_points) {
        FT_Vector* p = new (std::nothrow) FT_Vector[outline_limit];
        char* t = new (std::nothrow) char[outline_limit];
        short* c = new (std::nothrow) short[outline_limit];
        if (!p || !t || !c) {
            delete[] p;
            delete[] t;
            delete[] c;
            return false;
        }
        std::memset(t, FT_CURVE_TAG_ON, outline_limit);
        band_points = p;
        band_tags = t;
        band_contours = c;
    }
    return true;
}

void freetype_filler::fill(render_target& target, path_handle& path,
                           paint_handle& paint, fill_rule rule,
                           const matrix_f& matrix)
{
    freetype_render_target& t = static_cast<freetype_render_target&>(target);
    const freetype_polygon_path& p = static_cast<freetype_polygon_path&>(path);
    const freetype_solid_paint& s = static_cast<freetype_solid_paint&>(paint);
    if (p.point_count == 0) return;

    spans = {t.pixels, t.stride, t.width, t.height, s.red, s.green, s.blue,
             s.pixel};
    outline_flags = rule == rule_non_zero ? FT_OUTLINE_NONE
                                          : FT_OUTLINE_EVEN_ODD_FILL;

    // The copy into device space: FreeType's 16.16 matrix, then the offset,
    // then y turned up, which is FreeType's way round.
    const FT_Matrix m = {FT_Fixed(std::lround(double(matrix.sx) * 65536.0)),
                         FT_Fixed(std::lround(double(matrix.shx) * 65536.0)),
                         FT_Fixed(std::lround(double(matrix.shy) * 65536.0)),
                         FT_Fixed(std::lround(double(matrix.sy) * 65536.0))};
    const FT_Pos dx = FT_Pos(std::lround(double(matrix.tx) * 64.0));
    const FT_Pos dy = FT_Pos(std::lround(double(matrix.ty) * 64.0));
    for (int32_t i = 0; i < p.point_count; ++i) {
        FT_Vector v = p.points[i];
        FT_Vector_Transform(&v, &m);
        work_points[i].x = v.x + dx;
        work_points[i].y = FT_Pos(t.height) * 64 - (v.y + dy);
    }
    point_count = p.point_count;
    contour_count = p.contour_count;
    contour_ends = p.contour_ends;

    if (point_count <= outline_limit && contour_count <= outline_limit) {
        for (int32_t c = 0; c < contour_count; ++c)
            work_contours[c] = short(contour_ends[c]);
        render_outline(outline_over(work_points, work_tags, work_contours,
                                    point_count, contour_count, outline_flags),
                       0, t.height);
        return;
    }

    // Bands only over the rows the polygon reaches.
    FT_Pos low = work_points[0].y, high = low;
    for (int32_t i = 1; i < point_count; ++i) {
        if (work_points[i].y < low) low = work_points[i].y;
        if (work_points[i].y > high) high = work_points[i].y;
    }
    int64_t first = low >> 6;
    int64_t last = (high + 63) >> 6;
    if (first < 0) first = 0;
    if (last > t.height) last = t.height;
    if (first >= last) return;
    // Start from bands that would each hold half an outline if the points
    // were spread evenly; bands that overflow split in two.
    const int64_t band_count = 1 + 2 * int64_t(point_count) / outline_limit;
    const int64_t rows = last - first;
    for (int64_t b = 0; b < band_count; ++b) {
        const int64_t r0 = first + rows * b / band_count;
        const int64_t r1 = first + rows * (b + 1) / band_count;
        if (r0 < r1) render_band(int32_t(r0), int32_t(r1));
    }
}

void freetype_filler::render_band(int32_t row_begin, int32_t row_end)
{
    if (build_band(row_begin, row_end)) {
        render_outline(outline_over(band_points, band_tags, band_contours,
                                    band_point_count, band_contour_count,
                                    outline_flags),
                       row_begin, row_end);
        return;
    }
    if (row_end - row_begin < 2) return;
    const int32_t middle = row_begin + (row_end - row_begin) / 2;
    render_band(row_begin, middle);
    render_band(middle, row_end);
}

bool freetype_filler::build_band(int32_t row_begin, int32_t row_end)
{
    // Edges touching the band's boundary lines are kept too: any superset of
    // the edges that cross the band's rows gives the same coverage there.
    const FT_Pos top = FT_Pos(row_begin) * 64;
    const FT_Pos bottom = FT_Pos(row_end) * 64;
    // Right of the clip box: cells there are dropped by the rasterizer.
    const FT_Pos outside = FT_Pos(spans.width + 1) * 64;

    int32_t n_out = 0;
    int32_t c_out = 0;
    auto emit = [&](FT_Pos x, FT_Pos y) {
        if (n_out >= outline_limit) return false;
        band_points[n_out].x = x;
        band_points[n_out].y = y;
        ++n_out;
        return true;
    };
    auto end_contour = [&]() {
        if (c_out >= outline_limit) return false;
        band_contours[c_out++] = short(n_out - 1);
        return true;
    };

    int32_t start = 0;
    for (int32_t c = 0; c < contour_count; ++c) {
        const int32_t stop = contour_ends[c] + 1;
        const int32_t n = stop - start;
        const FT_Vector* p = work_points + start;
        auto kept = [&](int32_t i) { // edge from point i to the next one
            const FT_Pos a = p[i].y, b = p[i + 1 == n ? 0 : i + 1].y;
            return (a < b ? b : a) >= top && (a < b ? a : b) <= bottom;
        };

        int32_t dropped = -1;
        for (int32_t i = 0; i < n && dropped < 0; ++i)
            if (!kept(i)) dropped = i;
        if (dropped < 0) {
            // The whole contour reaches the band: copied as it is.
            if (n > outline_limit - n_out) return false;
            std::memcpy(band_points + n_out, p, size_t(n) * sizeof(FT_Vector));
            n_out += n;
            if (!end_contour()) return false;
        } else {
            // Walk once round from the edge after a dropped one: chains come
            // out whole (cutting one would still be exact, since the two
            // closures cancel, but costs three more points) and every chain
            // has ended when the walk reaches the dropped edge again.
            const FT_Vector* chain_start = nullptr;
            for (int32_t k = 1; k <= n; ++k) {
                const int32_t i = (dropped + k) % n;
                if (kept(i)) {
                    if (!chain_start) {
                        chain_start = &p[i];
                        if (!emit(p[i].x, p[i].y)) return false;
                    }
                    const FT_Vector& q = p[i + 1 == n ? 0 : i + 1];
                    if (!emit(q.x, q.y)) return false;
                } else if (chain_start) {
                    const FT_Pos end_y = band_points[n_out - 1].y;
                    if (!emit(outside, end_y) ||
                        !emit(outside, chain_start->y) || !end_contour())
                        return false;
                    chain_start = nullptr;
                }
            }
        }
        start = stop;
    }
    band_point_count = n_out;
    band_contour_count = c_out;
    return true;
}

void freetype_filler::render_outline(const FT_Outline& outline,
                                     int32_t row_begin, int32_t row_end)
{
    FT_Raster_Params params;
    std::memset(&params, 0, sizeof params);
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    params.gray_spans = &blend_spans<span_target>;
    params.user = &spans;
    params.clip_box.xMin = 0;
    params.clip_box.yMin = row_begin;
    params.clip_box.xMax = spans.width;
    params.clip_box.yMax = row_end;
    // An outline FreeType rejects (coordinates beyond its range) draws
    // nothing; there is no one to tell.
    FT_Outline_Render(library, const_cast<FT_Outline*>(&outline), &params);
}
