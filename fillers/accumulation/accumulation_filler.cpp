#include "fillers/accumulation/accumulation_filler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "fillers/accumulation/accumulation_buffer.h"
#include "fillers/accumulation/accumulation_paint.h"
#include "fillers/accumulation/accumulation_path.h"
#include "fillers/accumulation/accumulation_render_target.h"
#include "fillers/accumulation/crossing_pixels.h"
#include "fillers/accumulation/edge_walk.h"
#include "fillers/accumulation/row_sweep.h"
#include "fillers/accumulation/small_buffer.h"

namespace {

// The fill's points mapped ahead of the walk, for matrices and points so
// large that the walk's own float mapping could overflow: in the walk's
// order of operations, so that the walk (then given the identity) sees the
// same points. False when a mapped point is not finite.
bool map_points(const accumulation_path& p, const matrix_f& m, float* out_x, float* out_y)
{
    float check = 0.0f;
    for (int32_t i = 0; i < p.point_count; ++i) {
        const float x = p.xs[i], y = p.ys[i];
        const float u = (m.sx * x + m.shx * y) + m.tx;
        const float v = (m.shy * x + m.sy * y) + m.ty;
        out_x[i] = u;
        out_y[i] = v;
        check += (u - u) + (v - v);
    }
    return check == 0.0f;
}

bool finite_matrix(const matrix_f& m)
{
    const float v[6] = {m.sx, m.shy, m.shx, m.sy, m.tx, m.ty};
    float check = 0.0f;
    for (float e : v) check += e - e;
    return check == 0.0f;
}

// The cells a walk whose points span box may have written in a width x
// height image (edge_walk.h), as whole rows and columns and a column more
// (the sweep reads it); false when none.
bool written_cells(const ring_bounds& box, int32_t width, int32_t height, cell_window& w)
{
    const float right = float(width), bottom = float(height);
    if (!(box.x_min < right && box.y_min < bottom && box.y_max > 0.0f && box.y_min < box.y_max))
        return false;
    const float y_low = std::max(box.y_min, 0.0f), y_high = std::min(box.y_max, bottom);
    const float x_low = std::min(std::max(box.x_min, 0.0f), right);
    const float x_high = std::min(std::max(box.x_max, 0.0f), right);
    w.row_begin = int32_t(y_low);
    w.row_end = int32_t(y_high);
    if (float(w.row_end) < y_high) ++w.row_end;
    w.column_begin = int32_t(x_low);
    w.column_end = int32_t(x_high) + 2;
    return true;
}

} // namespace

accumulation_filler::instruction_set accumulation_filler::best_available()
{
#if defined(ACCUMULATION_SSE2)
    return __builtin_cpu_supports("avx2") ? instruction_set::avx2 : instruction_set::sse2;
#else
    return instruction_set::plain;
#endif
}

accumulation_filler::accumulation_filler(instruction_set p, crossings mode)
{
    use(p);
    exact_crossings = mode == crossings::exact;
    if (exact_crossings) crossing = new (std::nothrow) crossing_pixels;
}

int64_t accumulation_filler::last_exact_pixels() const
{
    return crossing ? crossing->last_marked() : 0;
}

accumulation_filler::~accumulation_filler()
{
    delete[] cell_block;
    delete[] small_block;
    delete[] device_xs;
    delete[] device_ys;
    delete crossing;
}

void accumulation_filler::use(instruction_set p)
{
    const instruction_set best = best_available();
    instructions = int(p) <= int(best) ? p : best;
}

bool accumulation_filler::reserve_points(int32_t count)
{
    if (count <= point_capacity) return true;
    float* bigger_x = new (std::nothrow) float[count];
    float* bigger_y = new (std::nothrow) float[count];
    if (!bigger_x || !bigger_y) {
        delete[] bigger_x;
        delete[] bigger_y;
        return false;
    }
    delete[] device_xs;
    delete[] device_ys;
    device_xs = bigger_x;
    device_ys = bigger_y;
    point_capacity = count;
    return true;
}

bool accumulation_filler::reserve_image(int32_t width, int32_t height)
{
    // Exact crossings whose marks could not be made must not fall back to
    // averaging: that would draw, and time, the other mode under this name.
    if (exact_crossings && !crossing) return false;
    if (width <= cell_columns && height <= cell_rows) return true;
    if (width <= 0 || height <= 0) return true;
    if (width > max_side || height > max_side) return false;
    const int32_t columns = std::max(width, cell_columns);
    const int32_t rows = std::max(height, cell_rows);
    // Rows start on 64-byte lines: a multiple of 16 cells, plus the slack.
    const int64_t stride =
        (int64_t(columns) + accumulation_buffer::column_slack + 15) & ~int64_t(15);
    // One row more than the image: the spare cells of the tallest image.
    const int64_t count = stride * (int64_t(rows) + 1) + 16;
    if (count > INT32_MAX) return false;
    if (crossing && !crossing->reserve_image(columns, rows)) return false;
    // The small buffer, once, with the first accumulation buffer.
    uint32_t* small = nullptr;
    if (!exact_crossings && !small_block) {
        small = new (std::nothrow) uint32_t[small_buffer_cells + small_buffer_lead + 16]();
        if (!small) return false;
    }
    uint32_t* block = new (std::nothrow) uint32_t[size_t(count)]();
    if (!block) {
        delete[] small;
        return false;
    }
    if (small) {
        small_block = small;
        uint32_t* const first = small_block + small_buffer_lead;
        const uintptr_t at = reinterpret_cast<uintptr_t>(first);
        small_cells = first + (64 - at % 64) % 64 / sizeof(uint32_t);
    }
    delete[] cell_block;
    cell_block = block;
    // Cell (0, 0) on the first 64-byte line after at least one cell: an
    // edge that ends exactly on the image's left side may read that line as
    // crossed a rounding error before its end (t is stepped by a reciprocal)
    // and hand cell (-1, 0) a last sliver; its share there is exactly 0, the
    // rest goes to cell (0, 0), so the spare cell stays zero.
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    cells = block + (64 - address % 64) / sizeof(uint32_t);
    cell_stride = ptrdiff_t(stride);
    cell_columns = columns;
    cell_rows = rows;
    return true;
}

void accumulation_filler::fill(render_target& target, path_handle& path,
                               paint_handle& paint, fill_rule rule,
                               const matrix_f& matrix)
{
    accumulation_render_target& t = static_cast<accumulation_render_target&>(target);
    const accumulation_path& p = static_cast<accumulation_path&>(path);
    const accumulation_paint& s = static_cast<accumulation_paint&>(paint);
    last_small = false;
    if (p.point_count == 0 || t.width <= 0 || t.height <= 0 || !finite_matrix(matrix))
        return;
    // reserve_image's own first checks, without the call: the buffer
    // mostly serves the image already.
    if ((t.width > cell_columns || t.height > cell_rows || (exact_crossings && !crossing)) &&
        !reserve_image(t.width, t.height))
        return;

    // The walk maps points in float as it goes. While every mapped point is
    // bounded by 1e30 nothing can overflow; beyond that (or with a point
    // that is not finite) the points are mapped and checked first.
    const matrix_f* m = &matrix;
    const float* xs = p.xs;
    const float* ys = p.ys;
    const matrix_f identity;
    double reach_x, reach_y;
    mapped_reach(p, matrix, reach_x, reach_y);
    if (!(reach_x < 1e30 && reach_y < 1e30)) {
        if (!reserve_points(p.point_count) ||
            !map_points(p, matrix, device_xs, device_ys))
            return;
        m = &identity;
        xs = device_xs;
        ys = device_ys;
    }

    accumulation_buffer buffer = {cells, cell_stride, t.width, t.height,
                                  uint32_t(cell_stride * t.height)};
    cell_window window;
    if (small_cells && !crossing && m == &matrix &&
        small_buffer_window(p, matrix, reach_x, reach_y, t.width, t.height, window))
        last_small = lay_small_buffer(small_cells, small_buffer_cells, window, buffer);
    const float infinity = std::numeric_limits<float>::infinity();
    ring_bounds box = {infinity, infinity, -infinity, -infinity};
    int32_t start = 0;
    bool walked = false; // every contour at once
    bool corrected = false;
    if (crossing) {
        crossing->use_avx2(instructions == instruction_set::avx2);
        // Exact crossings: the crossing walk adds the cells as it goes. Out
        // of memory on the way, what it added is cleared and the edge walk
        // below draws the averaged coverage.
        bool added = true;
        for (int32_t c = 0; added && c < p.contour_count; ++c) {
            const int32_t edges = p.contour_ends[c] - start - 1;
            added = crossing->add_ring(*m, xs + start, ys + start, edges, t.width, t.height,
                                       buffer.cells, buffer.stride, box);
            start = p.contour_ends[c];
        }
        if (added) {
            // Cells left of the box's first column are zero (edge_walk.h).
            const float first = std::min(std::max(box.x_min, 0.0f), float(t.width));
            crossing->correct(cells, cell_stride, int32_t(first), rule != rule_non_zero);
            walked = corrected = true;
        } else {
            crossing->discard();
            cell_window w;
            if (written_cells(box, t.width, t.height, w))
                for (int32_t row = w.row_begin; row < w.row_end; ++row)
                    std::memset(buffer.cells + ptrdiff_t(row) * buffer.stride + w.column_begin,
                                0, sizeof(uint32_t) * size_t(w.column_end - w.column_begin));
            box = {infinity, infinity, -infinity, -infinity};
            start = 0;
        }
    }
#if defined(ACCUMULATION_SSE2)
    if (!walked && instructions == instruction_set::avx2) {
        accumulate_rings_avx2(buffer, queues, *m, xs, ys, p.contour_ends, p.contour_count, box);
        walked = true;
    }
#endif
    for (int32_t c = 0; !walked && c < p.contour_count; ++c) {
        const int32_t edges = p.contour_ends[c] - start - 1;
        switch (instructions) {
#if defined(ACCUMULATION_SSE2)
        case instruction_set::avx2:
            accumulate_ring_avx2(buffer, queues, *m, xs + start, ys + start, edges, box);
            break;
        case instruction_set::sse2:
            accumulate_ring_sse2(buffer, queues, *m, xs + start, ys + start, edges, box);
            break;
#endif
        default:
            accumulate_ring_plain(buffer, *m, xs + start, ys + start, edges, box);
        }
        start = p.contour_ends[c];
    }
    // The edge walk's queues, where it ran.
    if (!corrected) {
        switch (instructions) {
#if defined(ACCUMULATION_SSE2)
        case instruction_set::avx2:
            finish_rings_avx2(buffer, queues);
            break;
        case instruction_set::sse2:
            finish_rings_sse2(buffer, queues);
            break;
#endif
        default:
            break;
        }
    }

    // Nothing in the image: the walk wrote no cell.
    cell_window w;
    if (!written_cells(box, t.width, t.height, w)) return;
    sweep_job job;
    job.cells = buffer.cells;
    job.cell_stride = buffer.stride;
    job.pixels = t.pixels;
    job.pixel_stride = t.stride;
    job.width = t.width;
    job.row_begin = w.row_begin;
    job.row_end = w.row_end;
    job.column_begin = w.column_begin;
    job.column_end = w.column_end;
    job.even_odd = rule != rule_non_zero;
    job.blue = s.blue;
    job.green = s.green;
    job.red = s.red;
    switch (instructions) {
#if defined(ACCUMULATION_SSE2)
    case instruction_set::avx2:
        sweep_rows_avx2(job);
        break;
    case instruction_set::sse2:
        sweep_rows_sse2(job);
        break;
#endif
    default:
        sweep_rows_plain(job);
    }
}
