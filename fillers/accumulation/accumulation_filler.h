// accumulation_filler: fills stored polygons with a solid colour by adding
// every edge's signed area into a dense per-pixel accumulation buffer and
// then sweeping the buffer row by row, a running sum per row giving each
// pixel's integrated winding (accumulation_buffer.h, edge_walk.h,
// row_sweep.h). No cells are sorted and no spans are built.
//
// Calling order: construct; build every polygon through an
// accumulation_shape_builder (before timing), which sizes the vertex
// scratch; optionally reserve_image for the target's size; then fill any
// number of times.
//
// Per fill, all of it measured: each ring's points are mapped by the matrix
// as its edges are added into the buffer (with exact crossings, by
// crossing_pixels' walk, or by the edge walk when that runs out of
// memory), and their bounding box is taken;
// the buffer's rows and columns under the box are swept, which blends the
// paint into the image and clears the cells again. With averaged crossings,
// a shape whose cells fit the small buffer (its path's box under the matrix
// tells) is added into that instead, laid over the image at the box's
// corner (small_buffer.h): the same cells at other addresses, so the same
// pixels, in memory that stays in cache from one small shape to the next.
// A matrix with a NaN or an infinity draws nothing. Paths whose mapped points could pass 1e30
// pixels are mapped into the scratch first and checked; one that overflows
// a float draws nothing.
//
// Working memory, owned:
// - the accumulation buffer: 4 bytes per pixel of the largest target seen,
//   plus 32 cells per row and one row, allocated zeroed by reserve_image or
//   by the first fill into a larger target, and all zero between fills;
// - the small buffer: small_buffer_cells cells, allocated zeroed with the
//   first accumulation buffer (not with exact crossings), all zero between
//   fills;
// - the vertex scratch: 8 bytes per vertex of the largest path built,
//   sized by the builder, written only for paths beyond 1e30 pixels;
// - three queues of 72 edges (3.5 KiB) inside the filler object;
// - with exact crossings, crossing_pixels' per-pixel state (8 bytes per
//   pixel, sized with the buffer) and strands (grown by the fills that need
//   more).
// Nothing is allocated while these are large enough.
//
// SIMD: see instruction_set; all paths give byte-identical images.
//
// Ownership: owns neither targets nor handles. Units: pixels of the target,
// x right, y down, 32-bit float geometry; coverage in 1/32768 of a pixel.
#ifndef FILLERS_ACCUMULATION_ACCUMULATION_FILLER_H
#define FILLERS_ACCUMULATION_ACCUMULATION_FILLER_H

#include <cstddef>
#include <cstdint>

#include "fillers/accumulation/edge_walk.h"
#include "harness/interfaces.h"

class crossing_pixels;

class accumulation_filler final : public filler
{
public:
    // The code paths, each giving the same pixels: plain C++ (any machine),
    // SSE2 (every x86-64), AVX2 (x86-64 processors that report it, checked
    // at run time; the functions carry their own target attribute).
    enum class instruction_set { plain, sse2, avx2 };

    // The widest path this machine runs.
    static instruction_set best_available();

    // How pixels where the outline crosses itself, overlaps or runs over
    // itself are drawn: by the rule applied to the averaged winding, like
    // every pixel, or within six levels of exact (crossing_pixels.h), whose
    // walk then adds the cells in place of the edge walk's, at the cost of
    // following the outline through the pixels as strands.
    enum class crossings { averaged, exact };

    explicit accumulation_filler(instruction_set path = best_available(),
                                 crossings mode = crossings::averaged);
    ~accumulation_filler() override;
    accumulation_filler(const accumulation_filler&) = delete;
    accumulation_filler& operator=(const accumulation_filler&) = delete;

    // target must be an accumulation_render_target, path an accumulation_path
    // and paint an accumulation_paint. Rule 1 fills non-zero, any other value
    // even-odd. Draws nothing when memory for the buffer runs out.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;

    // Grows the vertex scratch to count points; false (unchanged) when memory
    // runs out. Called by the shape builder.
    bool reserve_points(int32_t count);

    // Longest side of an image the filler draws into [pixels]: every pixel
    // line is an exact float. The buffer is also held to 2^31 cells, so that
    // cell offsets fit the SIMD lanes' 32 bits.
    static constexpr int32_t max_side = 1 << 24;

    // Size of the small buffer [cells]: a shape goes there when its box's
    // columns plus accumulation_buffer::column_slack, rounded up to 16,
    // times its rows plus one fit. 128 KiB: a 48-pixel glyph takes 16 KiB.
    static constexpr int32_t small_buffer_cells = 1 << 15;

    // Grows the accumulation buffer to serve a width x height image; false
    // (unchanged) when memory runs out, a side exceeds max_side or the
    // buffer would exceed 2^31 cells.
    bool reserve_image(int32_t width, int32_t height);

    // Chooses a path; one the machine lacks falls back to the widest it has.
    void use(instruction_set path);
    instruction_set in_use() const { return instructions; }

    // Pixels the last fill drew by the exact path; 0 when crossings are averaged.
    int64_t last_exact_pixels() const;

    // Whether the last fill added its cells into the small buffer.
    bool last_in_small_buffer() const { return last_small; }

private:
    instruction_set instructions = instruction_set::plain;

    uint32_t* cell_block = nullptr; // allocation holding the buffer
    uint32_t* cells = nullptr;      // cell (0, 0), 64-byte aligned in cell_block
    ptrdiff_t cell_stride = 0;      // [cells]
    int32_t cell_columns = 0;       // widest image the buffer serves [pixels]
    int32_t cell_rows = 0;          // tallest [pixels]

    uint32_t* small_block = nullptr; // allocation holding the small buffer
    uint32_t* small_cells = nullptr; // its first cell, 64-byte aligned, 16 cells in
    bool last_small = false;         // see last_in_small_buffer

    walk_queues queues; // edges the SIMD walks set aside

    crossing_pixels* crossing = nullptr; // owned; only where crossings are exact
    bool exact_crossings = false;        // asked for; crossing may still be null

    float* device_xs = nullptr; // scratch: the path's points under the matrix
    float* device_ys = nullptr;
    int32_t point_capacity = 0; // [points] in each scratch array
};

#endif
