// stb_filler: fills stored polygons with a solid colour through the
// anti-aliased rasterizer of stb_truetype 1.26 (its version 2 rasterizer:
// exact signed area per pixel, no supersampling), stbtt_Rasterize.
//
// Fill rule: non-zero only. The rasterizer sums, per pixel, the signed area
// its edges sweep (their winding over the pixel) and writes the magnitude
// clamped to one: any region wound once or more either way is full, so a
// region wound twice is filled, which even-odd would leave empty. A pixel
// where windings of both signs meet gets their sum, as with the fillers that
// apply the rule to a pixel's summed winding. Asked for any other rule, fill
// draws nothing rather than draw the wrong one.
//
// Per fill, all measured: every stored point goes through the matrix in
// double and is rounded to float into the scratch vertex array (the
// rasterizer only scales and shifts); stbtt_Rasterize draws the polygon's
// box within the image into the scratch coverage bitmap, allocating its
// edge lists and rows itself; the bitmap is blended into the BGRA pixels.
// The vertices are stb's own vertex record with float coordinates (the
// header lets its user define stbtt_vertex; its default holds shorts), so
// no point is rounded to an integer.
//
// Calling order: create; build every polygon through an stb_shape_builder
// (before timing), which also sizes the vertex array; then fill any number
// of times.
//
// Ownership: owns its scratch arrays; owns neither targets nor handles.
// Units: pixels, y down, pixel (x, y) the square [x, x + 1) x [y, y + 1), as
// the rasterizer draws when not asked to flip y; coverage in levels of 255.
#ifndef FILLERS_STB_STB_FILLER_H
#define FILLERS_STB_STB_FILLER_H

#include <cstdint>

#include "harness/interfaces.h"

// stb_truetype's vertex record with float coordinates: same fields, same
// order. stb_filler.cpp makes it the library's stbtt_vertex.
struct stb_float_vertex
{
    float x, y, cx, cy, cx1, cy1;
    unsigned char type, padding;
};

class stb_filler final : public filler
{
public:
    // A filler for images of at most width x height pixels; null when memory
    // runs out.
    static stb_filler* create(int width, int height);
    ~stb_filler() override;
    stb_filler(const stb_filler&) = delete;
    stb_filler& operator=(const stb_filler&) = delete;

    // target must be an stb_render_target, path an stb_polygon_path and
    // paint a bgra_solid_paint. Rule 1 fills non-zero; any other value
    // draws nothing.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;

    // Grows the vertex array to hold a polygon of this many points; false
    // (array unchanged) when memory runs out. Called by the shape builder.
    bool reserve(int32_t point_count);

private:
    stb_filler() = default;

    stb_float_vertex* vertices = nullptr;
    int32_t vertex_capacity = 0;
    uint8_t* coverage = nullptr; // one byte per pixel of the box drawn
    int64_t coverage_size = 0;   // [bytes]
};

#endif
