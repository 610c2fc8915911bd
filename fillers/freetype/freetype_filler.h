// freetype_filler: fills stored polygons with a solid colour through
// FreeType's smooth (anti-aliased, exact-area) rasterizer, FT_Outline_Render
// in direct mode: FreeType hands over coverage spans and this filler blends
// them into the BGRA target itself.
//
// Calling order: create; build every polygon through a freetype_shape_builder
// (before timing), which also sizes the scratch outlines; then fill any
// number of times.
//
// Per fill, and therefore measured: every stored point is copied into the
// preallocated scratch outline while FreeType's 16.16 fixed-point matrix
// (FT_Vector_Transform) and the 26.6 translation are applied, because
// FreeType renders only outlines already in device space. The copy also
// turns y up, as FreeType expects (y' = height - y), and spans of row r land
// in buffer row height - 1 - r. Both rules would fill the mirror image the
// same, but FreeType's coverage rounds by the contours' orientation: drawn
// the right way up it lands about 0.1 level of 255 nearer the exact area on
// the polygon tests.
//
// An FT_Outline counts its points in a signed 16-bit field. A polygon with
// more points is drawn in horizontal bands of whole pixel rows: a band's
// outline holds every edge that reaches the band's rows, chained as in the
// polygon; each chain that leaves the band is closed through a vertical edge
// right of the image (horizontal edges carry no cover, and cover right of
// every visible pixel changes none), so within the band every pixel sees the
// polygon's own winding number. FreeType's clip box confines each render to
// its band. Finding the bands is a pass over the points per band, also
// measured: it is the price of the 16-bit count. A band of one row that
// still overflows is left empty.
//
// Ownership: owns its FT_Library and scratch arrays; owns neither targets nor
// handles. Units: 26.6 fixed point (1/64 pixel), x right; stored y down,
// scratch y up; bands in FreeType's rows, counted from the bottom.
#ifndef FILLERS_FREETYPE_FREETYPE_FILLER_H
#define FILLERS_FREETYPE_FREETYPE_FILLER_H

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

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
    // and paint a freetype_solid_paint. Rule 1 fills non-zero, any other
    // value even-odd.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;

    // Grows the scratch arrays to hold a polygon of this size; false (arrays
    // unchanged) when memory runs out. Called by the shape builder.
    bool reserve(int32_t point_count, int32_t contour_count);

private:
    freetype_filler() = default;

    // Renders work_points in the pixel rows [row_begin, row_end).
    void render_band(int32_t row_begin, int32_t row_end);
    // Fills the band arrays from work_points; false when they overflow.
    bool build_band(int32_t row_begin, int32_t row_end);
    void render_outline(const FT_Outline& outline, int32_t row_begin,
                        int32_t row_end);

    FT_Library library = nullptr;

    // The current polygon in device space, and its contour ends.
    FT_Vector* work_points = nullptr;
    char* work_tags = nullptr;     // every point on the curve (line segments)
    short* work_contours = nullptr;
    int32_t point_capacity = 0;
    int32_t contour_capacity = 0;
    const int32_t* contour_ends = nullptr; // of the path being filled
    int32_t contour_count = 0;
    int32_t point_count = 0;

    // One band's outline, outline_limit entries each once a polygon needs it.
    FT_Vector* band_points = nullptr;
    char* band_tags = nullptr;
    short* band_contours = nullptr;
    int32_t band_point_count = 0;
    int32_t band_contour_count = 0;

    struct span_target
    {
        uint8_t* pixels;
        int stride, width, height;
        uint8_t red, green, blue;
        uint32_t pixel;
    } spans = {};
    int outline_flags = 0;
};

#endif
