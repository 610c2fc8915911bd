// freetype_filler: fills stored polygons with a solid colour through
// FreeType's smooth (anti-aliased, exact-area) rasterizer, FT_Outline_Render
// in direct mode: FreeType hands over coverage spans and this filler blends
// them into the BGRA target itself.
//
// Calling order: create; build every polygon through a freetype_shape_builder
// (before timing), which also sizes the scratch outlines; then fill any
// number of times.
//
// Per fill, and therefore measured: every stored point goes through the
// matrix in double, with y turned up as FreeType expects (y' = height - y),
// and is rounded once to 26.6 into the preallocated scratch outline, because
// FreeType renders only outlines already in device space. Spans of row r
// land in buffer row height - 1 - r. FreeType's clip box is the image's
// columns and only the rows the polygon reaches within it. Both rules would
// fill the mirror image the same, but FreeType's coverage rounds by the
// contours' orientation: drawn the right way up it lands about 0.1 level of
// 255 nearer the exact area on the polygon tests.
//
// An FT_Outline counts its points in a signed 16-bit field. A polygon with
// more points is cut by freetype_bands into horizontal bands of whole pixel
// rows, in one pass over its edges (also measured: the price of the 16-bit
// count), each drawn with FreeType's clip box confined to its rows. A band
// that still overflows is cut again from its own outline; one of a single
// row that overflows is left empty.
//
// Ownership: owns its FT_Library and scratch arrays; owns neither targets nor
// handles; the bands' arrays keep their largest size between fills. Units:
// stored points in float pixels, y down; scratch in 26.6 fixed point (1/64
// pixel), y up; bands in FreeType's rows, counted from the bottom.
#ifndef FILLERS_FREETYPE_FREETYPE_FILLER_H
#define FILLERS_FREETYPE_FREETYPE_FILLER_H

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "fillers/freetype/freetype_bands.h"
#include "harness/bgra_solid_paint.h"
#include "harness/interfaces.h"

class freetype_filler final : public filler
{
public:
    // Most points (and contours) one FT_Outline can hold.
    static constexpr int32_t outline_limit = FT_OUTLINE_POINTS_MAX;

    // Null when memory runs out or FreeType cannot start.
    static freetype_filler* create();
    ~freetype_filler() override;
    freetype_filler(const freetype_filler&) = delete;
    freetype_filler& operator=(const freetype_filler&) = delete;

    // target must be a freetype_render_target, path a freetype_polygon_path
    // and paint a bgra_solid_paint. Rule 1 fills non-zero, any other
    // value even-odd.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;

    // Grows the scratch arrays to hold a polygon of this size; false (arrays
    // unchanged) when memory runs out. Called by the shape builder.
    bool reserve(int32_t point_count, int32_t contour_count);

    // Null when every fill since the last call drew all it was given;
    // otherwise FreeType's message for the first error FT_Outline_Render
    // returned, or "out of memory during fill" when a band cutter could not
    // grow. Read outside the timed region; the fill recorded it in a member.
    const char* take_fill_error();

private:
    freetype_filler() = default;

    // Cuts the outline of points_in_outline points into bands of the rows
    // [row_begin, row_end) with the cutter of this depth, and renders them.
    void render_bands(int32_t depth, const FT_Vector* points, int32_t points_in_outline,
                      const int32_t* ends, int32_t contours, int32_t row_begin,
                      int32_t row_end);
    void render_outline(const FT_Outline& outline, int32_t row_begin, int32_t row_end);

    FT_Library library = nullptr;

    // The current polygon in device space, and its contour ends.
    FT_Vector* work_points = nullptr;
    char* work_tags = nullptr; // every point on the curve (line segments)
    short* work_contours = nullptr;
    int32_t point_capacity = 0;
    int32_t contour_capacity = 0;
    const int32_t* contour_ends = nullptr; // of the path being filled
    int32_t contour_count = 0;
    int32_t point_count = 0;

    // Tags and contour ends of one band's outline, outline_limit entries
    // each once a polygon needs bands.
    char* band_tags = nullptr;
    short* band_contours = nullptr;
    // One cutter per depth of cutting: a band that overflows is cut by the
    // next while the previous still holds it. Made when first needed.
    static constexpr int32_t band_depths = 32; // rows halve at each depth
    freetype_bands* cutters[band_depths] = {};

    struct span_target
    {
        uint8_t* pixels;
        int stride, width, height;
        bgra_color color;
    } spans = {};
    int outline_flags = 0;

    FT_Error render_error = 0; // first since the last take_fill_error
    bool bands_out_of_memory = false;
};

#endif
