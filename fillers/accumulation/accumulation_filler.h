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
// Per fill, all of it measured: the points are transformed by the matrix
// into the scratch and their bounding box is taken (a matrix or a result
// with a NaN or an infinity draws nothing); each ring's edges are added into
// the buffer; the buffer's rows and columns under the bounding box are
// swept, which blends the paint into the image and clears the cells again.
//
// Working memory, owned: the accumulation buffer, 4 bytes per pixel of the
// largest target seen plus 16 cells per row, allocated zeroed by
// reserve_image or by the first fill into a larger target, and zero between
// fills; the vertex scratch, 8 bytes per vertex of the largest path built;
// a 4 KiB queue of edge pieces inside the filler itself.
// Nothing is allocated while both are large enough.
//
// SIMD: on x86-64 the transform and the sweep use SSE2 unless the filler is
// made (or set) plain; both paths give byte-identical images.
//
// Ownership: owns neither targets nor handles. Units: pixels of the target,
// x right, y down, 32-bit float geometry; coverage in 1/32768 of a pixel.
#ifndef FILLERS_ACCUMULATION_ACCUMULATION_FILLER_H
#define FILLERS_ACCUMULATION_ACCUMULATION_FILLER_H

#include <cstddef>
#include <cstdint>

#include "fillers/accumulation/edge_walk.h"
#include "harness/interfaces.h"

class accumulation_filler final : public filler
{
public:
    // simd false forces the plain C++ path everywhere.
    explicit accumulation_filler(bool simd = true);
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

    // Grows the accumulation buffer to serve a width x height image; false
    // (unchanged) when memory runs out or the size is absurd.
    bool reserve_image(int32_t width, int32_t height);

    // Chooses the SIMD path (where the machine has one) or the plain one.
    void set_simd(bool enabled);
    bool simd() const { return use_simd; }

private:
    bool use_simd = false;

    uint32_t* cell_block = nullptr; // allocation holding the buffer
    uint32_t* cells = nullptr;      // cell (0, 0), 64-byte aligned in cell_block
    ptrdiff_t cell_stride = 0;      // [cells]
    int32_t cell_columns = 0;       // widest image the buffer serves [pixels]
    int32_t cell_rows = 0;          // tallest [pixels]

    piece_queue queue; // cut edges on their way into the buffer

    float* device_xs = nullptr; // scratch: the path's points under the matrix
    float* device_ys = nullptr;
    int32_t point_capacity = 0; // [points] in each scratch array
};

#endif
