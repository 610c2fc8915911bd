#include "fillers/accumulation/edge_walk.h"

#include <algorithm>

#if defined(ACCUMULATION_SSE2)
#include <emmintrin.h>
#endif

namespace
{

const float one_pixel_f = float(accumulation_buffer::one_pixel);

// Rounds to the nearest integer, ties to even, for |v| < 2^22: adding
// 1.5 * 2^23 leaves no fraction bits, so the float addition itself rounds.
// It is what the SIMD conversion does in the default rounding mode, so both
// paths quantise every point alike, on any IEEE machine. Odd, so an edge and
// its reverse cancel exactly.
inline int32_t nearest(float v)
{
    return int32_t((v + 12582912.0f) - 12582912.0f);
}

inline float clamp(float v, float low, float high)
{
    return std::min(std::max(v, low), high);
}

// The cell kernel: a piece inside one cell (its boundary included), the
// image's width and height included. Its cell is found from the smaller
// ends, so a piece may end on the cell's right or bottom line; a vertical
// piece on a column line lands the same whichever cell it is given to.
inline void add_piece(const accumulation_buffer& b, float x0, float y0, float x1, float y1)
{
    const int32_t ix = int32_t(std::min(x0, x1)), iy = int32_t(std::min(y0, y1));
    const float left = float(ix), top = float(iy);
    const int32_t cover = nearest((y1 - top) * one_pixel_f) - nearest((y0 - top) * one_pixel_f);
    const float right_share = 1.0f - 0.5f * ((x0 - left) + (x1 - left));
    const int32_t here = nearest(float(cover) * right_share);
    uint32_t* cell = b.cells + ptrdiff_t(iy) * b.stride + ix;
    cell[0] += uint32_t(here);
    cell[1] += uint32_t(cover - here);
}

#if defined(ACCUMULATION_SSE2)

// add_piece for four pieces, operation for operation: the cell offsets and
// the two amounts, for the caller to add.
struct kernel_result
{
    alignas(16) uint32_t at[4];
    alignas(16) uint32_t here[4];
    alignas(16) uint32_t rest[4];
};

inline void kernel4(__m128 x0, __m128 y0, __m128 x1, __m128 y1, __m128i ix, __m128i iy,
                    __m128i stride, kernel_result& out)
{
    const __m128 scale = _mm_set1_ps(one_pixel_f);
    const __m128 left = _mm_cvtepi32_ps(ix), top = _mm_cvtepi32_ps(iy);
    const __m128i cover = _mm_sub_epi32(_mm_cvtps_epi32(_mm_mul_ps(_mm_sub_ps(y1, top), scale)),
                                        _mm_cvtps_epi32(_mm_mul_ps(_mm_sub_ps(y0, top), scale)));
    const __m128 right_share = _mm_sub_ps(
        _mm_set1_ps(1.0f),
        _mm_mul_ps(_mm_set1_ps(0.5f), _mm_add_ps(_mm_sub_ps(x0, left), _mm_sub_ps(x1, left))));
    const __m128i here = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(cover), right_share));
    // iy * stride + ix; SSE2 multiplies only lanes 0 and 2, into 64 bits.
    const __m128i even = _mm_mul_epu32(iy, stride);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(iy, 32), stride);
    const __m128i row = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                           _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.at), _mm_add_epi32(row, ix));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.here), here);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.rest), _mm_sub_epi32(cover, here));
}

inline void add_result(uint32_t* cells, const kernel_result& r, int k)
{
    uint32_t* cell = cells + r.at[k];
    cell[0] += r.here[k];
    cell[1] += r.rest[k];
}

#endif

template <bool simd>
void empty_queue(const accumulation_buffer& b, piece_queue& q)
{
    const int32_t n = q.count;
    q.count = 0;
#if defined(ACCUMULATION_SSE2)
    if (simd) {
        // Padding pieces are points at (0, 0): they add nothing.
        for (int32_t i = n; i % 4 != 0; ++i) q.x0[i] = q.y0[i] = q.x1[i] = q.y1[i] = 0.0f;
        const __m128i stride = _mm_set1_epi32(int32_t(b.stride));
        kernel_result r;
        for (int32_t i = 0; i < n; i += 4) {
            const __m128 x0 = _mm_load_ps(q.x0 + i), y0 = _mm_load_ps(q.y0 + i);
            const __m128 x1 = _mm_load_ps(q.x1 + i), y1 = _mm_load_ps(q.y1 + i);
            kernel4(x0, y0, x1, y1, _mm_cvttps_epi32(_mm_min_ps(x0, x1)),
                    _mm_cvttps_epi32(_mm_min_ps(y0, y1)), stride, r);
            for (int k = 0; k < 4; ++k) add_result(b.cells, r, k);
        }
        return;
    }
#endif
    for (int32_t i = 0; i < n; ++i) add_piece(b, q.x0[i], q.y0[i], q.x1[i], q.y1[i]);
}

template <bool simd>
inline void push(const accumulation_buffer& b, piece_queue& q, float x0, float y0, float x1,
                 float y1)
{
    if (y0 == y1) return; // no cover
    const int32_t n = q.count;
    q.x0[n] = x0;
    q.y0[n] = y0;
    q.x1[n] = x1;
    q.y1[n] = y1;
    q.count = n + 1;
    if (n + 1 == piece_queue::capacity) empty_queue<simd>(b, q);
}

// Part of an edge within one pixel row, from (xa, ya) to (xb, yb), cut at
// the column lines strictly between its ends. The cut heights come from the
// whole edge (through (ex, ey), dydx rows per pixel) and are kept inside
// the part's rows.
template <bool simd>
void cut_row(const accumulation_buffer& b, piece_queue& q, float xa, float ya, float xb, float yb,
             float ex, float ey, float dydx)
{
    if (ya == yb) return;
    const float y_low = std::min(ya, yb), y_high = std::max(ya, yb);
    if (xa < xb) {
        for (float line = float(int32_t(xa)) + 1.0f; line < xb; line += 1.0f) {
            const float y = clamp(ey + (line - ex) * dydx, y_low, y_high);
            push<simd>(b, q, xa, ya, line, y);
            xa = line;
            ya = y;
        }
    } else if (xa > xb) {
        float line = float(int32_t(xa));
        if (line == xa) line -= 1.0f;
        for (; line > xb; line -= 1.0f) {
            const float y = clamp(ey + (line - ex) * dydx, y_low, y_high);
            push<simd>(b, q, xa, ya, line, y);
            xa = line;
            ya = y;
        }
    }
    push<simd>(b, q, xa, ya, xb, yb);
}

// An edge inside the image (0 <= x <= width, 0 <= y <= height), y0 != y1,
// cut at the row lines strictly between its ends, in its own direction.
// A line strictly inside the edge's x range (rows) or y range (columns)
// never meets an end, so the slopes are only multiplied by non-zero
// distances: an infinite slope gives an infinity that the clamps tame.
template <bool simd>
void cut_edge(const accumulation_buffer& b, piece_queue& q, float x0, float y0, float x1, float y1)
{
    const float dydx = x1 != x0 ? (y1 - y0) / (x1 - x0) : 0.0f;
    const float x_low = std::min(x0, x1), x_high = std::max(x0, x1);
    float xa = x0, ya = y0;
    if (y0 < y1) {
        float line = float(int32_t(y0)) + 1.0f;
        if (line < y1) {
            const float dxdy = (x1 - x0) / (y1 - y0);
            for (; line < y1; line += 1.0f) {
                const float x = clamp(x0 + (line - y0) * dxdy, x_low, x_high);
                cut_row<simd>(b, q, xa, ya, x, line, x0, y0, dydx);
                xa = x;
                ya = line;
            }
        }
    } else {
        float line = float(int32_t(y0));
        if (line == y0) line -= 1.0f;
        if (line > y1) {
            const float dxdy = (x1 - x0) / (y1 - y0);
            for (; line > y1; line -= 1.0f) {
                const float x = clamp(x0 + (line - y0) * dxdy, x_low, x_high);
                cut_row<simd>(b, q, xa, ya, x, line, x0, y0, dydx);
                xa = x;
                ya = line;
            }
        }
    }
    cut_row<simd>(b, q, xa, ya, x1, y1, x0, y0, dydx);
}

// A part of a clipped edge, x anywhere: left of the image it lands on
// x = 0, right of it it is dropped.
template <bool simd>
void cut_part(const accumulation_buffer& b, piece_queue& q, float x0, float y0, float x1, float y1)
{
    if (y0 == y1) return;
    const float width = float(b.width);
    const float mid = 0.5f * (x0 + x1);
    if (mid > width) return;
    if (mid < 0.0f) {
        cut_edge<simd>(b, q, 0.0f, y0, 0.0f, y1);
        return;
    }
    cut_edge<simd>(b, q, clamp(x0, 0.0f, width), y0, clamp(x1, 0.0f, width), y1);
}

// An edge that reaches beyond some side of the image, y0 != y1. Cut points
// are computed in double from the float ends (exact there), rounded to
// float once and shared by the two parts they separate. The parts are found
// top to bottom and handed on in the edge's own direction.
template <bool simd>
__attribute__((noinline)) void clip_edge(const accumulation_buffer& b, piece_queue& q,
                                         float ax, float ay, float bx, float by)
{
    const bool up = ay > by;
    const float fx0 = up ? bx : ax, fy0 = up ? by : ay;
    const float fx1 = up ? ax : bx, fy1 = up ? ay : by;
    const double width = b.width, height = b.height;
    const double x0 = fx0, y0 = fy0, x1 = fx1, y1 = fy1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double x_low = std::min(x0, x1), x_high = std::max(x0, x1);

    // Rows: keep [0, height].
    float ya = fy0, yb = fy1;
    double xa = x0, xb = x1;
    if (y0 < 0.0) {
        ya = 0.0f;
        xa = std::min(std::max(x0 + (0.0 - y0) * dx / dy, x_low), x_high);
    }
    if (y1 > height) {
        yb = float(b.height);
        xb = std::min(std::max(x0 + (height - y0) * dx / dy, x_low), x_high);
    }
    if (!(ya < yb)) return;

    // Columns: cut where the part crosses x = 0 and x = width.
    const double lo = std::min(xa, xb), hi = std::max(xa, xb);
    if (lo >= width) return;
    float xs[4], ys[4];
    int n = 0;
    xs[n] = float(xa);
    ys[n++] = ya;
    const double lines[2] = {xa < xb ? 0.0 : width, xa < xb ? width : 0.0};
    for (double line : lines) {
        if (lo < line && line < hi) {
            const double t = (line - xa) / (xb - xa);
            float y = float(double(ya) + t * (double(yb) - double(ya)));
            y = clamp(y, ys[n - 1], yb);
            xs[n] = float(line);
            ys[n++] = y;
        }
    }
    xs[n] = float(xb);
    ys[n++] = yb;
    for (int i = 0; i + 1 < n; ++i) {
        if (up)
            cut_part<simd>(b, q, xs[i + 1], ys[i + 1], xs[i], ys[i]);
        else
            cut_part<simd>(b, q, xs[i], ys[i], xs[i + 1], ys[i + 1]);
    }
}

// Any edge that is not inside one pixel.
template <bool simd>
void add_edge(const accumulation_buffer& b, piece_queue& q, float x0, float y0, float x1, float y1)
{
    const float width = float(b.width), height = float(b.height);
    // Horizontal edges carry no cover; rows outside the image are never drawn.
    if (y0 == y1) return;
    const float y_low = std::min(y0, y1), y_high = std::max(y0, y1);
    if (y_high <= 0.0f || y_low >= height) return;
    const float x_low = std::min(x0, x1), x_high = std::max(x0, x1);
    if (x_low >= width) return;
    if (y_low >= 0.0f && y_high <= height && x_low >= 0.0f && x_high <= width)
        cut_edge<simd>(b, q, x0, y0, x1, y1);
    else
        clip_edge<simd>(b, q, x0, y0, x1, y1);
}

// An edge inside one pixel of the image, decided as accumulate_ring_sse2
// decides it.
inline bool one_pixel_edge(float x0, float y0, float x1, float y1, float width, float height)
{
    const float x_low = std::min(x0, x1), x_high = std::max(x0, x1);
    const float y_low = std::min(y0, y1), y_high = std::max(y0, y1);
    return x_low >= 0.0f && x_high < width && y_low >= 0.0f && y_high < height &&
           int32_t(x_low) == int32_t(x_high) && int32_t(y_low) == int32_t(y_high);
}

} // namespace

void accumulate_ring_plain(const accumulation_buffer& b, piece_queue& q, const float* xs,
                           const float* ys, int32_t edge_count)
{
    const float width = float(b.width), height = float(b.height);
    for (int32_t i = 0; i < edge_count; ++i) {
        const float x0 = xs[i], y0 = ys[i], x1 = xs[i + 1], y1 = ys[i + 1];
        if (one_pixel_edge(x0, y0, x1, y1, width, height))
            add_piece(b, x0, y0, x1, y1);
        else
            add_edge<false>(b, q, x0, y0, x1, y1);
    }
    empty_queue<false>(b, q);
}

#if defined(ACCUMULATION_SSE2)

void accumulate_ring_sse2(const accumulation_buffer& b, piece_queue& q, const float* xs,
                          const float* ys, int32_t edge_count)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 width = _mm_set1_ps(float(b.width)), height = _mm_set1_ps(float(b.height));
    const __m128i stride = _mm_set1_epi32(int32_t(b.stride));
    uint32_t* const cells = b.cells;
    kernel_result r;
    int32_t i = 0;
    for (; i + 4 <= edge_count; i += 4) {
        const __m128 x0 = _mm_loadu_ps(xs + i), x1 = _mm_loadu_ps(xs + i + 1);
        const __m128 y0 = _mm_loadu_ps(ys + i), y1 = _mm_loadu_ps(ys + i + 1);
        // one_pixel_edge, four at a time.
        const __m128 x_low = _mm_min_ps(x0, x1), x_high = _mm_max_ps(x0, x1);
        const __m128 y_low = _mm_min_ps(y0, y1), y_high = _mm_max_ps(y0, y1);
        const __m128 inside =
            _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(x_low, zero), _mm_cmplt_ps(x_high, width)),
                       _mm_and_ps(_mm_cmpge_ps(y_low, zero), _mm_cmplt_ps(y_high, height)));
        const __m128i ix = _mm_cvttps_epi32(x_low), iy = _mm_cvttps_epi32(y_low);
        const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(ix, _mm_cvttps_epi32(x_high)),
                                           _mm_cmpeq_epi32(iy, _mm_cvttps_epi32(y_high)));
        const int simple = _mm_movemask_ps(_mm_and_ps(inside, _mm_castsi128_ps(same)));
        if (simple == 15) {
            kernel4(x0, y0, x1, y1, ix, iy, stride, r);
            add_result(cells, r, 0);
            add_result(cells, r, 1);
            add_result(cells, r, 2);
            add_result(cells, r, 3);
            continue;
        }
        if (simple != 0) kernel4(x0, y0, x1, y1, ix, iy, stride, r);
        for (int k = 0; k < 4; ++k) {
            if (simple >> k & 1)
                add_result(cells, r, k);
            else
                add_edge<true>(b, q, xs[i + k], ys[i + k], xs[i + k + 1], ys[i + k + 1]);
        }
    }
    const float w = float(b.width), h = float(b.height);
    for (; i < edge_count; ++i) {
        const float x0 = xs[i], y0 = ys[i], x1 = xs[i + 1], y1 = ys[i + 1];
        if (one_pixel_edge(x0, y0, x1, y1, w, h))
            add_piece(b, x0, y0, x1, y1);
        else
            add_edge<true>(b, q, x0, y0, x1, y1);
    }
    empty_queue<true>(b, q);
}

#endif
