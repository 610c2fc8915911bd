// Direct spans blended here, as FreeType's users blend into an image of their own;
// the clip box is the image's columns and only the polygon's rows, because the rows
// it is given drive the cost. Calls tried, with figures: docs/fillers.md (freetype).

#include "fillers/freetype/freetype_filler.h"

#include <cmath>
#include <cstring>
#include <new>

#include "fillers/freetype/freetype_device_points.h"
#include "fillers/freetype/freetype_polygon_path.h"
#include "fillers/freetype/freetype_render_target.h"
#include "harness/bgra_solid_paint.h"

namespace {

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
            for (int j = x; j < end; ++j) std::memcpy(row + j * 4, &t.color.pixel, 4);
            continue;
        }
        for (int j = x; j < end; ++j) blend_coverage(row + j * 4, t.color, c);
    }
}

// FreeType's own message for an error code, from its error list (the
// installed library is built without FT_Error_String's texts).
const char* freetype_error_text(FT_Error error)
{
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST                                                                \
    {                                                                                    \
        0, nullptr                                                                       \
    }                                                                                    \
    }                                                                                    \
    ;
    static const struct
    {
        int code;
        const char* text;
    } texts[] =
#include FT_ERRORS_H
        for (int i = 0; texts[i].text; ++i) if (texts[i].code == error) return texts[i]
            .text;
    return "unknown FreeType error";
}

template <class T> bool grow(T*& array, int32_t size)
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
    delete[] band_tags;
    delete[] band_contours;
    for (freetype_bands* c : cutters) delete c;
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
    if (needs_bands && !band_tags) {
        char* t = new (std::nothrow) char[outline_limit];
        short* c = new (std::nothrow) short[outline_limit];
        freetype_bands* cutter = cutters[0] ? nullptr : new (std::nothrow) freetype_bands;
        if (!t || !c || (!cutters[0] && !cutter)) {
            delete[] t;
            delete[] c;
            delete cutter;
            return false;
        }
        std::memset(t, FT_CURVE_TAG_ON, outline_limit);
        band_tags = t;
        band_contours = c;
        if (cutter) cutters[0] = cutter;
    }
    return true;
}

void freetype_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                           fill_rule rule, const matrix_f& matrix)
{
    freetype_render_target& t = static_cast<freetype_render_target&>(target);
    const freetype_polygon_path& p = static_cast<freetype_polygon_path&>(path);
    const bgra_solid_paint& s = static_cast<bgra_solid_paint&>(paint);
    if (p.point_count == 0) return;

    spans = {t.pixels, t.stride, t.width, t.height, s.color};
    outline_flags = rule == rule_non_zero ? FT_OUTLINE_NONE : FT_OUTLINE_EVEN_ODD_FILL;

    const device_y_range reach =
        to_device_points(p.points, p.point_count, matrix, t.height, work_points);
    point_count = p.point_count;
    contour_count = p.contour_count;
    contour_ends = p.contour_ends;

    // Only the rows the polygon reaches, within the image: given the whole
    // image, FreeType took up to three times as long on a polygon over a
    // few rows (see the top of this file).
    int64_t first = reach.low >> 6;
    int64_t last = (reach.high + 63) >> 6;
    if (first < 0) first = 0;
    if (last > t.height) last = t.height;
    if (first >= last) return;

    if (point_count <= outline_limit && contour_count <= outline_limit) {
        for (int32_t k = 0; k < contour_count; ++k)
            work_contours[k] = short(contour_ends[k]);
        render_outline(outline_over(work_points, work_tags, work_contours, point_count,
                                    contour_count, outline_flags),
                       int32_t(first), int32_t(last));
        return;
    }

    render_bands(0, work_points, point_count, contour_ends, contour_count, int32_t(first),
                 int32_t(last));
}

void freetype_filler::render_bands(int32_t depth, const FT_Vector* points,
                                   int32_t points_in_outline, const int32_t* ends,
                                   int32_t contours, int32_t row_begin, int32_t row_end)
{
    if (depth >= band_depths) return;
    if (!cutters[depth] && !(cutters[depth] = new (std::nothrow) freetype_bands)) {
        bands_out_of_memory = true;
        return;
    }
    // Bands that would each hold half an outline if the points were spread
    // evenly; a band cut again is cut at least in two.
    const int64_t rows = int64_t(row_end) - row_begin;
    const int64_t wanted = 1 + 2 * int64_t(points_in_outline) / outline_limit;
    int64_t band_rows = (rows + wanted - 1) / wanted;
    if (depth > 0 && band_rows >= rows) band_rows = (rows + 1) / 2;
    // Right of the clip box: cells there are dropped by the rasterizer.
    const FT_Pos outside = FT_Pos(spans.width + 1) * 64;
    freetype_bands& cutter = *cutters[depth];
    if (!cutter.build(points, ends, contours, row_begin, row_end, int32_t(band_rows),
                      outside)) {
        bands_out_of_memory = true;
        return;
    }
    for (int32_t i = 0; i < cutter.band_count(); ++i) {
        const freetype_bands::band band = cutter.get(i);
        if (band.point_count <= outline_limit && band.contour_count <= outline_limit) {
            if (band.point_count == 0) continue;
            for (int32_t k = 0; k < band.contour_count; ++k)
                band_contours[k] = short(band.contour_ends[k]);
            render_outline(outline_over(const_cast<FT_Vector*>(band.points), band_tags,
                                        band_contours, band.point_count,
                                        band.contour_count, outline_flags),
                           band.row_begin, band.row_end);
        } else if (band.row_end - band.row_begin > 1) {
            render_bands(depth + 1, band.points, band.point_count, band.contour_ends,
                         band.contour_count, band.row_begin, band.row_end);
        }
    }
}

void freetype_filler::render_outline(const FT_Outline& outline, int32_t row_begin,
                                     int32_t row_end)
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
    // nothing; the first error is kept for take_fill_error.
    const FT_Error e =
        FT_Outline_Render(library, const_cast<FT_Outline*>(&outline), &params);
    if (e != 0 && render_error == 0) render_error = e;
}

const char* freetype_filler::take_fill_error()
{
    const FT_Error e = render_error;
    const bool memory = bands_out_of_memory;
    render_error = 0;
    bands_out_of_memory = false;
    if (e != 0) return freetype_error_text(e);
    return memory ? "out of memory during fill" : nullptr;
}
