#include "fillers/accumulation/accumulation_filler.h"

#include <algorithm>
#include <limits>
#include <new>

#include "fillers/accumulation/accumulation_buffer.h"
#include "fillers/accumulation/accumulation_paint.h"
#include "fillers/accumulation/accumulation_path.h"
#include "fillers/accumulation/accumulation_render_target.h"
#include "fillers/accumulation/edge_walk.h"
#include "fillers/accumulation/row_sweep.h"

#if defined(ACCUMULATION_SSE2)
#include <emmintrin.h>
#endif

namespace
{

const float infinity = std::numeric_limits<float>::infinity();

// Bounding box of the transformed points [pixels].
struct bounds
{
    float x_min, y_min, x_max, y_max;
};

// x' = (sx * x + shx * y) + tx, y' = (shy * x + sy * y) + ty in float, in
// this order in every version, so all give the same points. False when a
// result is not finite (x - x is then NaN, and NaN sticks in the sum).
bool transform_plain(const float* xs, const float* ys, int32_t n, const matrix_f& m,
                     float* out_x, float* out_y, bounds& box)
{
    float check = 0.0f;
    box = {infinity, infinity, -infinity, -infinity};
    for (int32_t i = 0; i < n; ++i) {
        const float x = xs[i], y = ys[i];
        const float tx = (m.sx * x + m.shx * y) + m.tx;
        const float ty = (m.shy * x + m.sy * y) + m.ty;
        out_x[i] = tx;
        out_y[i] = ty;
        check += (tx - tx) + (ty - ty);
        box.x_min = std::min(box.x_min, tx);
        box.x_max = std::max(box.x_max, tx);
        box.y_min = std::min(box.y_min, ty);
        box.y_max = std::max(box.y_max, ty);
    }
    return check == 0.0f;
}

#if defined(ACCUMULATION_SSE2)
bool transform_sse2(const float* xs, const float* ys, int32_t n, const matrix_f& m,
                    float* out_x, float* out_y, bounds& box)
{
    const __m128 sx = _mm_set1_ps(m.sx), shx = _mm_set1_ps(m.shx), tx = _mm_set1_ps(m.tx);
    const __m128 shy = _mm_set1_ps(m.shy), sy = _mm_set1_ps(m.sy), ty = _mm_set1_ps(m.ty);
    __m128 x_low = _mm_set1_ps(infinity), x_high = _mm_set1_ps(-infinity);
    __m128 y_low = x_low, y_high = x_high, check = _mm_setzero_ps();
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(xs + i), y = _mm_loadu_ps(ys + i);
        const __m128 u = _mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, x), _mm_mul_ps(shx, y)), tx);
        const __m128 v = _mm_add_ps(_mm_add_ps(_mm_mul_ps(shy, x), _mm_mul_ps(sy, y)), ty);
        _mm_storeu_ps(out_x + i, u);
        _mm_storeu_ps(out_y + i, v);
        check = _mm_add_ps(check, _mm_add_ps(_mm_sub_ps(u, u), _mm_sub_ps(v, v)));
        x_low = _mm_min_ps(x_low, u);
        x_high = _mm_max_ps(x_high, u);
        y_low = _mm_min_ps(y_low, v);
        y_high = _mm_max_ps(y_high, v);
    }
    alignas(16) float l[4], h[4], t[4], b[4], c[4];
    _mm_store_ps(l, x_low);
    _mm_store_ps(h, x_high);
    _mm_store_ps(t, y_low);
    _mm_store_ps(b, y_high);
    _mm_store_ps(c, check);
    bool finite = c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f && c[3] == 0.0f;
    bounds rest;
    finite = transform_plain(xs + i, ys + i, n - i, m, out_x + i, out_y + i, rest) && finite;
    box.x_min = std::min(std::min(std::min(l[0], l[1]), std::min(l[2], l[3])), rest.x_min);
    box.x_max = std::max(std::max(std::max(h[0], h[1]), std::max(h[2], h[3])), rest.x_max);
    box.y_min = std::min(std::min(std::min(t[0], t[1]), std::min(t[2], t[3])), rest.y_min);
    box.y_max = std::max(std::max(std::max(b[0], b[1]), std::max(b[2], b[3])), rest.y_max);
    return finite;
}
#endif

bool finite_matrix(const matrix_f& m)
{
    const float v[6] = {m.sx, m.shy, m.shx, m.sy, m.tx, m.ty};
    float check = 0.0f;
    for (float e : v) check += e - e;
    return check == 0.0f;
}

} // namespace

accumulation_filler::accumulation_filler(bool simd)
{
    set_simd(simd);
}

accumulation_filler::~accumulation_filler()
{
    delete[] cell_block;
    delete[] device_xs;
    delete[] device_ys;
}

void accumulation_filler::set_simd(bool enabled)
{
#if defined(ACCUMULATION_SSE2)
    use_simd = enabled;
#else
    (void)enabled;
    use_simd = false;
#endif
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
    if (width <= cell_columns && height <= cell_rows) return true;
    if (width <= 0 || height <= 0) return true;
    const int32_t columns = std::max(width, cell_columns);
    const int32_t rows = std::max(height, cell_rows);
    // Rows start on 64-byte lines: a multiple of 16 cells, plus the slack.
    const int64_t stride = (int64_t(columns) + accumulation_buffer::column_slack + 15) & ~int64_t(15);
    const int64_t count = stride * rows + 16;
    if (count > int64_t(PTRDIFF_MAX / 8)) return false;
    uint32_t* block = new (std::nothrow) uint32_t[size_t(count)]();
    if (!block) return false;
    delete[] cell_block;
    cell_block = block;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    cells = block + ((64 - address % 64) % 64) / sizeof(uint32_t);
    cell_stride = ptrdiff_t(stride);
    cell_columns = columns;
    cell_rows = rows;
    return true;
}

void accumulation_filler::fill(render_target& target, path_handle& path, paint_handle& paint,
                               fill_rule rule, const matrix_f& matrix)
{
    accumulation_render_target& t = static_cast<accumulation_render_target&>(target);
    const accumulation_path& p = static_cast<accumulation_path&>(path);
    const accumulation_paint& s = static_cast<accumulation_paint&>(paint);
    if (p.point_count == 0 || t.width <= 0 || t.height <= 0 || !finite_matrix(matrix)) return;
    if (!reserve_image(t.width, t.height) || !reserve_points(p.point_count)) return;

    bounds box;
#if defined(ACCUMULATION_SSE2)
    const bool finite = use_simd
        ? transform_sse2(p.xs, p.ys, p.point_count, matrix, device_xs, device_ys, box)
        : transform_plain(p.xs, p.ys, p.point_count, matrix, device_xs, device_ys, box);
#else
    const bool finite =
        transform_plain(p.xs, p.ys, p.point_count, matrix, device_xs, device_ys, box);
#endif
    if (!finite) return;

    const float width = float(t.width), height = float(t.height);
    if (!(box.x_min < width && box.y_min < height && box.y_max > 0.0f && box.y_min < box.y_max))
        return;

    const accumulation_buffer buffer = {cells, cell_stride, t.width, t.height};
    int32_t start = 0;
    for (int32_t c = 0; c < p.contour_count; ++c) {
        const int32_t edges = p.contour_ends[c] - start - 1;
#if defined(ACCUMULATION_SSE2)
        if (use_simd)
            accumulate_ring_sse2(buffer, queue, device_xs + start, device_ys + start, edges);
        else
#endif
            accumulate_ring_plain(buffer, queue, device_xs + start, device_ys + start, edges);
        start = p.contour_ends[c];
    }

    // The cells the walk may have written (edge_walk.h), as whole rows and columns.
    const float y_low = std::max(box.y_min, 0.0f), y_high = std::min(box.y_max, height);
    const float x_low = std::min(std::max(box.x_min, 0.0f), width);
    const float x_high = std::min(std::max(box.x_max, 0.0f), width);
    sweep_job job;
    job.cells = cells;
    job.cell_stride = cell_stride;
    job.pixels = t.pixels;
    job.pixel_stride = t.stride;
    job.width = t.width;
    job.row_begin = int32_t(y_low);
    job.row_end = int32_t(y_high);
    if (float(job.row_end) < y_high) ++job.row_end;
    job.column_begin = int32_t(x_low);
    job.column_end = int32_t(x_high) + 2;
    job.even_odd = rule != rule_non_zero;
    job.blue = s.blue;
    job.green = s.green;
    job.red = s.red;
#if defined(ACCUMULATION_SSE2)
    if (use_simd) {
        sweep_rows_sse2(job);
        return;
    }
#endif
    sweep_rows_plain(job);
}
