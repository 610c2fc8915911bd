#include "fillers/accumulation/edge_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(ACCUMULATION_SSE2)
#include <immintrin.h>
#endif

namespace {

const float one_pixel_f = float(accumulation_buffer::one_pixel);
const float infinity = std::numeric_limits<float>::infinity();
const float tiny_extent = 0x1p-100f; // see cut_edge

// Rounds to the nearest integer, ties to even, for |v| < 2^22: adding
// 1.5 * 2^23 leaves no fraction bits, so the float addition itself rounds.
// It is what the SIMD conversion does in the default rounding mode, so both
// paths quantise every point alike, on any IEEE machine. Odd, so an edge and
// its reverse cancel exactly.
inline int32_t nearest(float v)
{
    return int32_t((v + 12582912.0f) - 12582912.0f);
}

// The matrix applied in float, in this order on every path.
inline float map_x(const matrix_f& m, float x, float y)
{
    return (m.sx * x + m.shx * y) + m.tx;
}
inline float map_y(const matrix_f& m, float x, float y)
{
    return (m.shy * x + m.sy * y) + m.ty;
}

// The SSE minimum and maximum, operand order included (they differ from
// std::min and std::max only in which zero they return for -0 and +0).
inline float min_ps(float a, float b)
{
    return a < b ? a : b;
}
inline float max_ps(float a, float b)
{
    return a > b ? a : b;
}
inline float clamp(float v, float low, float high)
{
    return min_ps(max_ps(v, low), high);
}

// The cell kernel: a piece from (x0, y0) to (x1, y1) inside cell (ix, iy),
// its boundary included. The cell gets the piece's cover times the part of
// the cell right of it, rounded; the cell right of it gets the rest.
inline void add_piece(const accumulation_buffer& b, int32_t ix, int32_t iy, float x0,
                      float y0, float x1, float y1)
{
    const float left = float(ix), top = float(iy);
    const int32_t cover =
        nearest((y1 - top) * one_pixel_f) - nearest((y0 - top) * one_pixel_f);
    const float right_share = 1.0f - 0.5f * ((x0 - left) + (x1 - left));
    const int32_t here = nearest(float(cover) * right_share);
    uint32_t* cell = b.cells + ptrdiff_t(iy) * b.stride + ix;
    cell[0] += uint32_t(here);
    // Two separate 32-bit additions: merged into one 64-bit one, the next
    // piece one cell to the right would read half of it back through a
    // failed store forward.
    asm volatile("" ::: "memory");
    cell[1] += uint32_t(cover - here);
}

// Cuts a short edge inside the image (0 <= x <= width, 0 <= y <= height) at
// every row and column line it crosses, in the order it meets them: t is
// the fraction of the edge travelled to the next column (tx) or row (ty)
// line, stepped by the reciprocal of the edge's extent. Each cut point is
// computed from the edge's ends and kept inside the cell it closes. A start
// on a line gives an empty first piece, and a corner an empty piece between
// its two lines; pieces without height add nothing and are skipped. An
// extent below 2^-100 cannot reach from one line past the next (floats
// that close lie below 2^-76, inside the first cell), so it never crosses
// one, and the reciprocals stay finite. cut4 does the same four edges at a
// time, operation for operation.
void cut_edge(const accumulation_buffer& b, float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    if (dy == 0.0f) return;
    const bool right = dx > 0.0f, down = dy > 0.0f;
    const bool flat_x = !(std::fabs(dx) >= tiny_extent),
               flat_y = !(std::fabs(dy) >= tiny_extent);
    const float inv_x = flat_x ? 0.0f : 1.0f / dx, inv_y = flat_y ? 0.0f : 1.0f / dy;
    int32_t ix = int32_t(x0), iy = int32_t(y0);
    float left = float(ix), top = float(iy);
    float line_x = left + (right ? 1.0f : 0.0f), line_y = top + (down ? 1.0f : 0.0f);
    float tx = flat_x ? infinity : (line_x - x0) * inv_x;
    float ty = flat_y ? infinity : (line_y - y0) * inv_y;
    const float step_tx = std::fabs(inv_x), step_ty = std::fabs(inv_y);
    const float step_x = right ? 1.0f : -1.0f, step_y = down ? 1.0f : -1.0f;
    float cx = x0, cy = y0;
    for (;;) {
        const bool done = tx >= 1.0f && ty >= 1.0f;
        const bool column = !done && tx <= ty;
        float nx, ny;
        if (done) {
            nx = x1;
            ny = y1;
        } else if (column) {
            nx = line_x;
            ny = clamp(y0 + tx * dy, top, top + 1.0f);
        } else {
            nx = clamp(x0 + ty * dx, left, left + 1.0f);
            ny = line_y;
        }
        if (cy != ny) add_piece(b, ix, iy, cx, cy, nx, ny);
        if (done) return;
        if (column) {
            ix += right ? 1 : -1;
            left += step_x;
            line_x += step_x;
            tx += step_tx;
        } else {
            iy += down ? 1 : -1;
            top += step_y;
            line_y += step_y;
            ty += step_ty;
        }
        cx = nx;
        cy = ny;
    }
}

// A long edge, laid along its major axis u (y for steep edges, x for the
// others) with u0 < u1, and walked one step [a, a + 1] of u at a time: the
// minor coordinate v moves by at most one pixel per step, so a step is at
// most two pieces, cut where it crosses a v line. Every value of a step is
// computed from the edge's ends, never carried from the step before, so
// steps can go eight at a time (walk_long8) and the point two steps share
// is the same float in both. Pieces go to the kernel in the edge's own
// direction; an edge and its reverse make the same pieces and cancel.
struct long_edge
{
    bool steep;    // u is y
    bool reversed; // the edge runs from u1 to u0
    bool flat;     // v moves by less than 2^-100: no v line crossed
    float u0, v0, u1, v1;
    float dvdu, dudv; // dudv only where !flat
    float v_low, v_high;
    int32_t first, last; // the steps, by the u line they start on
};

long_edge lay_long_edge(float x0, float y0, float x1, float y1)
{
    long_edge e;
    e.steep = std::fabs(x1 - x0) <= std::fabs(y1 - y0);
    float ua = e.steep ? y0 : x0, va = e.steep ? x0 : y0;
    float ub = e.steep ? y1 : x1, vb = e.steep ? x1 : y1;
    e.reversed = ub < ua;
    e.u0 = e.reversed ? ub : ua;
    e.v0 = e.reversed ? vb : va;
    e.u1 = e.reversed ? ua : ub;
    e.v1 = e.reversed ? va : vb;
    const float du = e.u1 - e.u0, dv = e.v1 - e.v0;
    e.flat = !(std::fabs(dv) >= tiny_extent);
    e.dvdu = dv / du;
    e.dudv = e.flat ? 0.0f : du / dv;
    e.v_low = min_ps(e.v0, e.v1);
    e.v_high = max_ps(e.v0, e.v1);
    e.first = int32_t(e.u0);
    e.last = int32_t(e.u1);
    if (float(e.last) == e.u1) --e.last; // ends on a u line: no step beyond it
    return e;
}

// The pieces of step a: (ua, va) to the cut (us, line) to (ub, vb), or one
// piece when no v line is crossed. Rounding can stretch a step a hair past
// one pixel of v; each piece's v is kept in the cell it belongs to.
struct long_step
{
    float ua, va, us, vs, ub, vb, line;
    bool cut;
};

inline long_step step_of(const long_edge& e, int32_t a)
{
    long_step s;
    s.ua = a == e.first ? e.u0 : float(a);
    s.ub = a == e.last ? e.u1 : float(a + 1);
    s.va =
        a == e.first ? e.v0 : clamp(e.v0 + (float(a) - e.u0) * e.dvdu, e.v_low, e.v_high);
    s.vb = a == e.last ? e.v1
                       : clamp(e.v0 + (float(a + 1) - e.u0) * e.dvdu, e.v_low, e.v_high);
    const float v_min = min_ps(s.va, s.vb), v_max = max_ps(s.va, s.vb);
    s.line = float(int32_t(v_max));
    s.cut = !e.flat && s.line > v_min;
    s.us = s.cut ? clamp(e.u0 + (s.line - e.v0) * e.dudv, s.ua, s.ub) : s.ub;
    s.vs = s.cut ? s.line : s.vb;
    if (s.cut) {
        const bool rising = s.va < s.line;
        s.va = rising ? max_ps(s.va, s.line - 1.0f) : min_ps(s.va, s.line + 1.0f);
        s.vb = rising ? min_ps(s.vb, s.line + 1.0f) : max_ps(s.vb, s.line - 1.0f);
    }
    return s;
}

// A piece (ua, va) to (ub, vb) of e, to the kernel in the edge's direction.
inline void add_long_piece(const accumulation_buffer& b, const long_edge& e, float ua,
                           float va, float ub, float vb)
{
    float x0 = e.steep ? va : ua, y0 = e.steep ? ua : va;
    float x1 = e.steep ? vb : ub, y1 = e.steep ? ub : vb;
    if (y0 == y1) return;
    if (e.reversed) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    add_piece(b, int32_t(min_ps(x0, x1)), int32_t(min_ps(y0, y1)), x0, y0, x1, y1);
}

// An edge inside the image that spans more than cut_lines row or column lines.
__attribute__((noinline)) void walk_long(const accumulation_buffer& b, float x0, float y0,
                                         float x1, float y1)
{
    const long_edge e = lay_long_edge(x0, y0, x1, y1);
    for (int32_t a = e.first; a <= e.last; ++a) {
        const long_step s = step_of(e, a);
        add_long_piece(b, e, s.ua, s.va, s.us, s.vs);
        if (s.cut) add_long_piece(b, e, s.us, s.line, s.ub, s.vb);
    }
}

// Whether an edge is cut by cut_edge rather than walked by walk_long: it
// spans at most cut_lines row and cut_lines column lines. Stepping t from
// line to line adds one rounding of t per line; over eight lines that stays
// far below the 1/32768 the cuts are quantised to, and edges of a few
// pixels (pen strokes) go eight at a time through cut8 instead of one by
// one through the walk.
const int32_t cut_lines = 8;

inline bool short_edge(float x_low, float y_low, float x_high, float y_high)
{
    return int32_t(x_high) - int32_t(x_low) <= cut_lines &&
           int32_t(y_high) - int32_t(y_low) <= cut_lines;
}

#if defined(ACCUMULATION_SSE2)
void walk_long8(const accumulation_buffer& b, float x0, float y0, float x1, float y1);
#endif

// An edge inside the image, y0 != y1; wide walks long edges eight steps at
// a time (AVX2 only), with the same pieces.
template <bool wide>
void cut_inside(const accumulation_buffer& b, float x0, float y0, float x1, float y1)
{
    if (short_edge(min_ps(x0, x1), min_ps(y0, y1), max_ps(x0, x1), max_ps(y0, y1)))
        cut_edge(b, x0, y0, x1, y1);
#if defined(ACCUMULATION_SSE2)
    else if (wide)
        walk_long8(b, x0, y0, x1, y1);
#endif
    else
        walk_long(b, x0, y0, x1, y1);
}

// A part of a clipped edge, x anywhere: left of the image it lands on
// x = 0, right of it it is dropped.
template <bool wide>
void cut_part(const accumulation_buffer& b, float x0, float y0, float x1, float y1)
{
    if (y0 == y1) return;
    const float width = float(b.width);
    const float mid = 0.5f * (x0 + x1);
    if (mid > width) return;
    if (mid < 0.0f) {
        cut_inside<wide>(b, 0.0f, y0, 0.0f, y1);
        return;
    }
    cut_inside<wide>(b, clamp(x0, 0.0f, width), y0, clamp(x1, 0.0f, width), y1);
}

// An edge that reaches beyond some side of the image, y0 != y1. Cut points
// are computed in double from the float ends (exact there), rounded to
// float once and shared by the two parts they separate. The parts are found
// top to bottom and handed on in the edge's own direction.
template <bool wide>
__attribute__((noinline)) void clip_edge(const accumulation_buffer& b, float ax, float ay,
                                         float bx, float by)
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
            cut_part<wide>(b, xs[i + 1], ys[i + 1], xs[i], ys[i]);
        else
            cut_part<wide>(b, xs[i], ys[i], xs[i + 1], ys[i + 1]);
    }
}

// Any edge: dropped, cut, or clipped and cut.
template <bool wide>
void add_edge(const accumulation_buffer& b, float x0, float y0, float x1, float y1)
{
    const float width = float(b.width), height = float(b.height);
    // Horizontal edges carry no cover; rows outside the image are never drawn.
    if (y0 == y1) return;
    const float y_low = min_ps(y0, y1), y_high = max_ps(y0, y1);
    if (y_high <= 0.0f || y_low >= height) return;
    const float x_low = min_ps(x0, x1), x_high = max_ps(x0, x1);
    if (x_low >= width) return;
    if (y_low >= 0.0f && y_high <= height && x_low >= 0.0f && x_high <= width)
        cut_inside<wide>(b, x0, y0, x1, y1);
    else
        clip_edge<wide>(b, x0, y0, x1, y1);
}

// An edge inside one pixel of the image, which goes to the cell kernel as
// it is; decided as accumulate_ring_sse2 decides it.
inline bool one_pixel_edge(float x0, float y0, float x1, float y1, float width,
                           float height, int32_t& ix, int32_t& iy)
{
    const float x_low = min_ps(x0, x1), x_high = max_ps(x0, x1);
    const float y_low = min_ps(y0, y1), y_high = max_ps(y0, y1);
    if (!(x_low >= 0.0f && x_high < width && y_low >= 0.0f && y_high < height))
        return false;
    ix = int32_t(x_low);
    iy = int32_t(y_low);
    return ix == int32_t(x_high) && iy == int32_t(y_high);
}

} // namespace

void accumulate_ring_plain(const accumulation_buffer& b, const matrix_f& m,
                           const float* xs, const float* ys, int32_t edge_count,
                           ring_bounds& box)
{
    const float width = float(b.width), height = float(b.height);
    float x0 = map_x(m, xs[0], ys[0]), y0 = map_y(m, xs[0], ys[0]);
    box.add(x0, y0);
    for (int32_t i = 0; i < edge_count; ++i) {
        const float x1 = map_x(m, xs[i + 1], ys[i + 1]),
                    y1 = map_y(m, xs[i + 1], ys[i + 1]);
        box.add(x1, y1);
        int32_t ix, iy;
        if (one_pixel_edge(x0, y0, x1, y1, width, height, ix, iy))
            add_piece(b, ix, iy, x0, y0, x1, y1);
        else
            add_edge<false>(b, x0, y0, x1, y1);
        x0 = x1;
        y0 = y1;
    }
}

#if defined(ACCUMULATION_SSE2)

namespace {

// add_piece for four pieces, up to the additions: the cell offsets and the
// two amounts, for the caller to add to the lanes it keeps.
struct kernel_result
{
    alignas(16) uint32_t at[4];
    alignas(16) uint32_t here[4];
    alignas(16) uint32_t rest[4];
};

// The spare cells of four lanes: see accumulation_buffer::spare.
inline __m128i spare_lanes(const accumulation_buffer& b)
{
    return _mm_add_epi32(_mm_set1_epi32(int32_t(b.spare)), _mm_setr_epi32(0, 2, 4, 6));
}

inline void kernel4(__m128 x0, __m128 y0, __m128 x1, __m128 y1, __m128i ix, __m128i iy,
                    __m128i stride, __m128i keep, __m128i spare, kernel_result& out)
{
    const __m128 scale = _mm_set1_ps(one_pixel_f);
    const __m128 left = _mm_cvtepi32_ps(ix), top = _mm_cvtepi32_ps(iy);
    const __m128i cover =
        _mm_sub_epi32(_mm_cvtps_epi32(_mm_mul_ps(_mm_sub_ps(y1, top), scale)),
                      _mm_cvtps_epi32(_mm_mul_ps(_mm_sub_ps(y0, top), scale)));
    const __m128 right_share =
        _mm_sub_ps(_mm_set1_ps(1.0f),
                   _mm_mul_ps(_mm_set1_ps(0.5f),
                              _mm_add_ps(_mm_sub_ps(x0, left), _mm_sub_ps(x1, left))));
    const __m128i here = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(cover), right_share));
    // iy * stride + ix; SSE2 multiplies only lanes 0 and 2, into 64 bits.
    const __m128i even = _mm_mul_epu32(iy, stride);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(iy, 32), stride);
    const __m128i row =
        _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                           _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    // Lanes outside keep add nothing to a spare cell of their own.
    _mm_store_si128(reinterpret_cast<__m128i*>(out.at),
                    _mm_or_si128(_mm_and_si128(_mm_add_epi32(row, ix), keep),
                                 _mm_andnot_si128(keep, spare)));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.here), _mm_and_si128(here, keep));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.rest),
                    _mm_and_si128(_mm_sub_epi32(cover, here), keep));
}

inline void add_result(uint32_t* cells, const kernel_result& r, int k)
{
    uint32_t* cell = cells + r.at[k];
    cell[0] += r.here[k];
    asm volatile("" ::: "memory"); // as in add_piece
    cell[1] += r.rest[k];
}

inline __m128 select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline __m128 abs_ps(__m128 v)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// cut_edge for the four queued edges from entry `at` on, lanes in step.
void cut4(const accumulation_buffer& b, const edge_queue& q, int32_t at)
{
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 tiny = _mm_set1_ps(tiny_extent), inf = _mm_set1_ps(infinity);
    const __m128i stride = _mm_set1_epi32(int32_t(b.stride)), spare = spare_lanes(b);
    const __m128 x0 = _mm_loadu_ps(q.x0 + at), y0 = _mm_loadu_ps(q.y0 + at);
    const __m128 x1 = _mm_loadu_ps(q.x1 + at), y1 = _mm_loadu_ps(q.y1 + at);
    const __m128 dx = _mm_sub_ps(x1, x0), dy = _mm_sub_ps(y1, y0);
    const __m128 right = _mm_cmpgt_ps(dx, zero), down = _mm_cmpgt_ps(dy, zero);
    const __m128 steep_x = _mm_cmpge_ps(abs_ps(dx), tiny),
                 steep_y = _mm_cmpge_ps(abs_ps(dy), tiny);
    const __m128 inv_x = _mm_and_ps(steep_x, _mm_div_ps(one, dx));
    const __m128 inv_y = _mm_and_ps(steep_y, _mm_div_ps(one, dy));
    // +1 where the edge goes right (down), -1 where it does not.
    const __m128i minus_one = _mm_set1_epi32(-1);
    const __m128i step_ix = _mm_sub_epi32(
        minus_one, _mm_add_epi32(_mm_castps_si128(right), _mm_castps_si128(right)));
    const __m128i step_iy = _mm_sub_epi32(
        minus_one, _mm_add_epi32(_mm_castps_si128(down), _mm_castps_si128(down)));
    const __m128 step_x = _mm_cvtepi32_ps(step_ix), step_y = _mm_cvtepi32_ps(step_iy);
    const __m128 step_tx = abs_ps(inv_x), step_ty = abs_ps(inv_y);
    __m128i ix = _mm_cvttps_epi32(x0), iy = _mm_cvttps_epi32(y0);
    __m128 left = _mm_cvtepi32_ps(ix), top = _mm_cvtepi32_ps(iy);
    __m128 line_x = _mm_add_ps(left, _mm_and_ps(right, one));
    __m128 line_y = _mm_add_ps(top, _mm_and_ps(down, one));
    __m128 tx = select(steep_x, _mm_mul_ps(_mm_sub_ps(line_x, x0), inv_x), inf);
    __m128 ty = select(steep_y, _mm_mul_ps(_mm_sub_ps(line_y, y0), inv_y), inf);
    __m128 cx = x0, cy = y0;
    __m128 active = _mm_cmpneq_ps(dy, zero);
    kernel_result r;
    while (_mm_movemask_ps(active) != 0) {
        const __m128 done = _mm_and_ps(_mm_cmpge_ps(tx, one), _mm_cmpge_ps(ty, one));
        const __m128 column = _mm_andnot_ps(done, _mm_cmple_ps(tx, ty));
        const __m128 row =
            _mm_andnot_ps(_mm_or_ps(done, column), _mm_castsi128_ps(minus_one));
        const __m128 column_y = _mm_min_ps(
            _mm_max_ps(_mm_add_ps(y0, _mm_mul_ps(tx, dy)), top), _mm_add_ps(top, one));
        const __m128 row_x = _mm_min_ps(
            _mm_max_ps(_mm_add_ps(x0, _mm_mul_ps(ty, dx)), left), _mm_add_ps(left, one));
        const __m128 nx = select(done, x1, select(column, line_x, row_x));
        const __m128 ny = select(done, y1, select(column, column_y, line_y));
        const __m128 keep = _mm_and_ps(active, _mm_cmpneq_ps(cy, ny));
        if (_mm_movemask_ps(keep) != 0) {
            kernel4(cx, cy, nx, ny, ix, iy, stride, _mm_castps_si128(keep), spare, r);
            for (int k = 0; k < 4; ++k) add_result(b.cells, r, k);
        }
        ix = _mm_add_epi32(ix, _mm_and_si128(_mm_castps_si128(column), step_ix));
        iy = _mm_add_epi32(iy, _mm_and_si128(_mm_castps_si128(row), step_iy));
        left = _mm_add_ps(left, _mm_and_ps(column, step_x));
        line_x = _mm_add_ps(line_x, _mm_and_ps(column, step_x));
        tx = _mm_add_ps(tx, _mm_and_ps(column, step_tx));
        top = _mm_add_ps(top, _mm_and_ps(row, step_y));
        line_y = _mm_add_ps(line_y, _mm_and_ps(row, step_y));
        ty = _mm_add_ps(ty, _mm_and_ps(row, step_ty));
        cx = nx;
        cy = ny;
        active = _mm_andnot_ps(done, active);
    }
}

// Cuts the queued short edges four at a time; with all, the last group is
// padded with points (which add nothing), else up to three wait on.
void cut_queued(const accumulation_buffer& b, edge_queue& q, bool all)
{
    int32_t at = 0;
    for (; at + 4 <= q.count; at += 4) cut4(b, q, at);
    int32_t left = q.count - at;
    if (all && left > 0) {
        for (int32_t i = q.count; i < at + 4; ++i)
            q.x0[i] = q.y0[i] = q.x1[i] = q.y1[i] = 0.0f;
        cut4(b, q, at);
        left = 0;
    }
    for (int32_t i = 0; i < left; ++i) {
        q.x0[i] = q.x0[at + i];
        q.y0[i] = q.y0[at + i];
        q.x1[i] = q.x1[at + i];
        q.y1[i] = q.y1[at + i];
    }
    q.count = left;
}

// An edge the one-pixel test turned down: short ones inside the image wait
// in the queue for cut4, the others are cut or clipped on their own.
void take_edge(const accumulation_buffer& b, edge_queue& q, bool cuttable, float x0,
               float y0, float x1, float y1)
{
    if (!cuttable) {
        add_edge<false>(b, x0, y0, x1, y1);
        return;
    }
    const int32_t n = q.count;
    q.x0[n] = x0;
    q.y0[n] = y0;
    q.x1[n] = x1;
    q.y1[n] = y1;
    q.count = n + 1;
    if (n + 1 == 4) cut_queued(b, q, false);
}

} // namespace

void accumulate_ring_sse2(const accumulation_buffer& b, walk_queues& queues,
                          const matrix_f& m, const float* xs, const float* ys,
                          int32_t edge_count, ring_bounds& box)
{
    edge_queue& q = queues.short_edges;
    const __m128 zero = _mm_setzero_ps();
    const __m128 width = _mm_set1_ps(float(b.width)),
                 height = _mm_set1_ps(float(b.height));
    const __m128 sx = _mm_set1_ps(m.sx), shx = _mm_set1_ps(m.shx), tx = _mm_set1_ps(m.tx);
    const __m128 shy = _mm_set1_ps(m.shy), sy = _mm_set1_ps(m.sy), ty = _mm_set1_ps(m.ty);
    const __m128i stride = _mm_set1_epi32(int32_t(b.stride)), spare = spare_lanes(b);
    const __m128i three = _mm_set1_epi32(3);
    uint32_t* const cells = b.cells;
    __m128 x_min = _mm_set1_ps(box.x_min), x_max = _mm_set1_ps(box.x_max);
    __m128 y_min = _mm_set1_ps(box.y_min), y_max = _mm_set1_ps(box.y_max);
    kernel_result r;
    alignas(16) float ends[4][4];
    int32_t i = 0;
    for (; i + 4 <= edge_count; i += 4) {
        // map_x and map_y, the start and end points of four edges.
        const __m128 u0 = _mm_loadu_ps(xs + i), v0 = _mm_loadu_ps(ys + i);
        const __m128 u1 = _mm_loadu_ps(xs + i + 1), v1 = _mm_loadu_ps(ys + i + 1);
        const __m128 x0 =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, u0), _mm_mul_ps(shx, v0)), tx);
        const __m128 y0 =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(shy, u0), _mm_mul_ps(sy, v0)), ty);
        const __m128 x1 =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, u1), _mm_mul_ps(shx, v1)), tx);
        const __m128 y1 =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(shy, u1), _mm_mul_ps(sy, v1)), ty);
        x_min = _mm_min_ps(x_min, x1);
        x_max = _mm_max_ps(x_max, x1);
        y_min = _mm_min_ps(y_min, y1);
        y_max = _mm_max_ps(y_max, y1);
        // one_pixel_edge, four at a time.
        const __m128 x_low = _mm_min_ps(x0, x1), x_high = _mm_max_ps(x0, x1);
        const __m128 y_low = _mm_min_ps(y0, y1), y_high = _mm_max_ps(y0, y1);
        const __m128 inside = _mm_and_ps(
            _mm_and_ps(_mm_cmpge_ps(x_low, zero), _mm_cmplt_ps(x_high, width)),
            _mm_and_ps(_mm_cmpge_ps(y_low, zero), _mm_cmplt_ps(y_high, height)));
        const __m128i ix = _mm_cvttps_epi32(x_low), iy = _mm_cvttps_epi32(y_low);
        const __m128i ix_high = _mm_cvttps_epi32(x_high),
                      iy_high = _mm_cvttps_epi32(y_high);
        const __m128i same =
            _mm_and_si128(_mm_cmpeq_epi32(ix, ix_high), _mm_cmpeq_epi32(iy, iy_high));
        const __m128 keep = _mm_and_ps(inside, _mm_castsi128_ps(same));
        kernel4(x0, y0, x1, y1, ix, iy, stride, _mm_castps_si128(keep), spare, r);
        for (int k = 0; k < 4; ++k) add_result(cells, r, k);
        const int simple = _mm_movemask_ps(keep);
        if (simple == 15) continue;
        // The others: short ones queued for cut4, the rest cut or clipped one by one.
        const __m128i spans =
            _mm_and_si128(_mm_cmplt_epi32(_mm_sub_epi32(ix_high, ix), three),
                          _mm_cmplt_epi32(_mm_sub_epi32(iy_high, iy), three));
        const int cuttable = _mm_movemask_ps(_mm_and_ps(inside, _mm_castsi128_ps(spans)));
        // add_edge drops these at once: flat, above, below or right of the image.
        const __m128 dropped =
            _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(y0, y1), _mm_cmple_ps(y_high, zero)),
                      _mm_or_ps(_mm_cmpge_ps(y_low, height), _mm_cmpge_ps(x_low, width)));
        _mm_store_ps(ends[0], x0);
        _mm_store_ps(ends[1], y0);
        _mm_store_ps(ends[2], x1);
        _mm_store_ps(ends[3], y1);
        for (int others = ~(simple | _mm_movemask_ps(dropped)) & 15; others != 0;
             others &= others - 1) {
            const int k = __builtin_ctz(unsigned(others));
            take_edge(b, q, cuttable >> k & 1, ends[0][k], ends[1][k], ends[2][k],
                      ends[3][k]);
        }
    }
    cut_queued(b, q, true);
    alignas(16) float low_x[4], high_x[4], low_y[4], high_y[4];
    _mm_store_ps(low_x, x_min);
    _mm_store_ps(high_x, x_max);
    _mm_store_ps(low_y, y_min);
    _mm_store_ps(high_y, y_max);
    for (int k = 0; k < 4; ++k) {
        box.add(low_x[k], low_y[k]);
        box.add(high_x[k], high_y[k]);
    }
    // The first point, the edges left over, and with them their points.
    accumulate_ring_plain(b, m, xs + i, ys + i, edge_count - i, box);
    box.add(map_x(m, xs[0], ys[0]), map_y(m, xs[0], ys[0]));
}

// The SSE2 ring walk eight edges at a time (cutting stays four at a time).
// Every helper carries the target so that it inlines here and nowhere else.
#define ACCUMULATION_AVX2 __attribute__((target("avx2")))

namespace {

struct kernel_result8
{
    alignas(32) uint32_t at[8];
    alignas(32) uint32_t here[8];
    alignas(32) uint32_t rest[8];
};

// kernel4, eight lanes.
ACCUMULATION_AVX2 inline __m256i spare_lanes8(const accumulation_buffer& b)
{
    return _mm256_add_epi32(_mm256_set1_epi32(int32_t(b.spare)),
                            _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14));
}

ACCUMULATION_AVX2 inline void kernel8(__m256 x0, __m256 y0, __m256 x1, __m256 y1,
                                      __m256i ix, __m256i iy, __m256i stride,
                                      __m256i keep, __m256i spare, kernel_result8& out)
{
    const __m256 scale = _mm256_set1_ps(one_pixel_f);
    const __m256 left = _mm256_cvtepi32_ps(ix), top = _mm256_cvtepi32_ps(iy);
    const __m256i cover = _mm256_sub_epi32(
        _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_sub_ps(y1, top), scale)),
        _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_sub_ps(y0, top), scale)));
    const __m256 right_share = _mm256_sub_ps(
        _mm256_set1_ps(1.0f),
        _mm256_mul_ps(_mm256_set1_ps(0.5f),
                      _mm256_add_ps(_mm256_sub_ps(x0, left), _mm256_sub_ps(x1, left))));
    const __m256i here =
        _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(cover), right_share));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(out.at),
        _mm256_or_si256(
            _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(iy, stride), ix), keep),
            _mm256_andnot_si256(keep, spare)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.here),
                       _mm256_and_si256(here, keep));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.rest),
                       _mm256_and_si256(_mm256_sub_epi32(cover, here), keep));
}

inline void add_result8(uint32_t* cells, const kernel_result8& r, int k)
{
    uint32_t* cell = cells + r.at[k];
    cell[0] += r.here[k];
    asm volatile("" ::: "memory"); // as in add_piece
    cell[1] += r.rest[k];
}

ACCUMULATION_AVX2 inline __m256 select8(__m256 mask, __m256 a, __m256 b)
{
    return _mm256_blendv_ps(b, a, mask);
}

ACCUMULATION_AVX2 inline __m256 clamp8(__m256 v, __m256 low, __m256 high)
{
    return _mm256_min_ps(_mm256_max_ps(v, low), high);
}

ACCUMULATION_AVX2 inline int32_t horizontal_min8(__m256i v)
{
    v = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_min_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm256_min_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm256_cvtsi256_si32(v);
}

ACCUMULATION_AVX2 inline int32_t horizontal_max8(__m256i v)
{
    v = _mm256_max_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_max_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm256_max_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm256_cvtsi256_si32(v);
}

// walk_long, eight steps at a time, operation for operation.
ACCUMULATION_AVX2 void walk_long8(const accumulation_buffer& b, float x0, float y0,
                                  float x1, float y1)
{
    const long_edge e = lay_long_edge(x0, y0, x1, y1);
    const __m256 u0 = _mm256_set1_ps(e.u0), v0 = _mm256_set1_ps(e.v0);
    const __m256 u1 = _mm256_set1_ps(e.u1), v1 = _mm256_set1_ps(e.v1);
    const __m256 dvdu = _mm256_set1_ps(e.dvdu), dudv = _mm256_set1_ps(e.dudv);
    const __m256 v_low = _mm256_set1_ps(e.v_low), v_high = _mm256_set1_ps(e.v_high);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 slanted = _mm256_castsi256_ps(_mm256_set1_epi32(e.flat ? 0 : -1));
    const __m256i first = _mm256_set1_epi32(e.first), last = _mm256_set1_epi32(e.last);
    const __m256i stride = _mm256_set1_epi32(int32_t(b.stride)), spare = spare_lanes8(b);
    kernel_result8 r;
    // The rest of the last vector chunk, for the cell right of it.
    uint32_t carry_at = b.spare, carry = 0;
    for (int32_t a0 = e.first; a0 <= e.last; a0 += 8) {
        const __m256i a = _mm256_add_epi32(_mm256_set1_epi32(a0),
                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 active = _mm256_castsi256_ps(
            _mm256_cmpgt_epi32(_mm256_add_epi32(last, _mm256_set1_epi32(1)), a));
        const __m256 is_first = _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, first));
        const __m256 is_last = _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, last));
        const __m256 fa = _mm256_cvtepi32_ps(a);
        const __m256 fb = _mm256_cvtepi32_ps(_mm256_add_epi32(a, _mm256_set1_epi32(1)));
        const __m256 ua = select8(is_first, u0, fa), ub = select8(is_last, u1, fb);
        __m256 va =
            select8(is_first, v0,
                    clamp8(_mm256_add_ps(v0, _mm256_mul_ps(_mm256_sub_ps(fa, u0), dvdu)),
                           v_low, v_high));
        __m256 vb =
            select8(is_last, v1,
                    clamp8(_mm256_add_ps(v0, _mm256_mul_ps(_mm256_sub_ps(fb, u0), dvdu)),
                           v_low, v_high));
        const __m256 v_min = _mm256_min_ps(va, vb), v_max = _mm256_max_ps(va, vb);
        const __m256 line = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(v_max));
        const __m256 cut = _mm256_and_ps(slanted, _mm256_cmp_ps(line, v_min, _CMP_GT_OQ));
        const __m256 us = select8(
            cut,
            clamp8(_mm256_add_ps(u0, _mm256_mul_ps(_mm256_sub_ps(line, v0), dudv)), ua,
                   ub),
            ub);
        const __m256 vs = select8(cut, line, vb);
        const __m256 rising = _mm256_cmp_ps(va, line, _CMP_LT_OQ);
        const __m256 below = _mm256_sub_ps(line, one), above = _mm256_add_ps(line, one);
        va = select8(
            cut, select8(rising, _mm256_max_ps(va, below), _mm256_min_ps(va, above)), va);
        vb = select8(
            cut, select8(rising, _mm256_min_ps(vb, above), _mm256_max_ps(vb, below)), vb);
        // Two pieces a step: (ua, va)-(us, vs), and where cut (us, line)-(ub, vb).
        // The steps of a shallow edge are columns a0 .. a0 + 7: within one
        // row their pieces touch the cells of those columns and the one
        // right of them, so each row the chunk reaches gets one vector
        // (each cell its step's share plus the rest of the step left of it)
        // instead of sixteen additions chained cell to cell.
        if (!e.steep) {
            __m256 p0x = ua, p0y = va, p1x = us, p1y = vs;
            __m256 q0x = us, q0y = line, q1x = ub, q1y = vb;
            if (e.reversed) {
                std::swap(p0x, p1x);
                std::swap(p0y, p1y);
                std::swap(q0x, q1x);
                std::swap(q0y, q1y);
            }
            const __m256 keep1 =
                _mm256_and_ps(active, _mm256_cmp_ps(p0y, p1y, _CMP_NEQ_OQ));
            const __m256 keep2 = _mm256_and_ps(_mm256_and_ps(active, cut),
                                               _mm256_cmp_ps(q0y, q1y, _CMP_NEQ_OQ));
            const __m256i row1 = _mm256_cvttps_epi32(_mm256_min_ps(p0y, p1y));
            const __m256i row2 = _mm256_cvttps_epi32(_mm256_min_ps(q0y, q1y));
            const __m256i zero_i = _mm256_setzero_si256();
            kernel8(p0x, p0y, p1x, p1y, _mm256_cvttps_epi32(_mm256_min_ps(p0x, p1x)),
                    row1, stride, _mm256_castps_si256(keep1), spare, r);
            const __m256i here1 =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(r.here));
            const __m256i rest1 =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(r.rest));
            __m256i here2 = zero_i, rest2 = zero_i;
            if (_mm256_movemask_ps(keep2) != 0) {
                kernel8(q0x, q0y, q1x, q1y, _mm256_cvttps_epi32(_mm256_min_ps(q0x, q1x)),
                        row2, stride, _mm256_castps_si256(keep2), spare, r);
                here2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(r.here));
                rest2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(r.rest));
            }
            // The rows the kept pieces reach.
            const __m256i big = _mm256_set1_epi32(INT32_MAX),
                          small = _mm256_set1_epi32(-1);
            const __m256i k1 = _mm256_castps_si256(keep1),
                          k2 = _mm256_castps_si256(keep2);
            const int32_t low = horizontal_min8(_mm256_min_epi32(
                _mm256_blendv_epi8(big, row1, k1), _mm256_blendv_epi8(big, row2, k2)));
            const int32_t high =
                horizontal_max8(_mm256_max_epi32(_mm256_blendv_epi8(small, row1, k1),
                                                 _mm256_blendv_epi8(small, row2, k2)));
            const __m256i to_next = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
            for (int32_t y = low; y <= high; ++y) {
                const __m256i at_row = _mm256_set1_epi32(y);
                const __m256i m1 = _mm256_and_si256(k1, _mm256_cmpeq_epi32(row1, at_row));
                const __m256i m2 = _mm256_and_si256(k2, _mm256_cmpeq_epi32(row2, at_row));
                const __m256i here = _mm256_add_epi32(_mm256_and_si256(m1, here1),
                                                      _mm256_and_si256(m2, here2));
                const __m256i rest = _mm256_add_epi32(_mm256_and_si256(m1, rest1),
                                                      _mm256_and_si256(m2, rest2));
                // Lane k gets the rest of lane k - 1, lane 0 its own share.
                const __m256i shifted = _mm256_blend_epi32(
                    _mm256_permutevar8x32_epi32(rest, to_next), zero_i, 1);
                const uint32_t first_cell =
                    uint32_t(y) * uint32_t(b.stride) + uint32_t(a0);
                // The last lane's rest is held back for the cell right of the
                // chunk, so that the next chunk can take it into its vector.
                __m256i add = _mm256_add_epi32(here, shifted);
                if (carry_at == first_cell)
                    add = _mm256_add_epi32(
                        add, _mm256_setr_epi32(int32_t(carry), 0, 0, 0, 0, 0, 0, 0));
                else
                    b.cells[carry_at] += carry;
                __m256i* at = reinterpret_cast<__m256i*>(b.cells + first_cell);
                _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), add));
                carry_at = first_cell + 8;
                carry = uint32_t(_mm256_extract_epi32(rest, 7));
            }
            continue;
        }
        for (int piece = 0; piece < 2; ++piece) {
            const __m256 pu0 = piece == 0 ? ua : us, pv0 = piece == 0 ? va : line;
            const __m256 pu1 = piece == 0 ? us : ub, pv1 = piece == 0 ? vs : vb;
            __m256 px0 = e.steep ? pv0 : pu0, py0 = e.steep ? pu0 : pv0;
            __m256 px1 = e.steep ? pv1 : pu1, py1 = e.steep ? pu1 : pv1;
            if (e.reversed) {
                std::swap(px0, px1);
                std::swap(py0, py1);
            }
            __m256 keep = _mm256_and_ps(active, _mm256_cmp_ps(py0, py1, _CMP_NEQ_OQ));
            if (piece == 1) keep = _mm256_and_ps(keep, cut);
            if (_mm256_movemask_ps(keep) == 0) continue;
            kernel8(px0, py0, px1, py1, _mm256_cvttps_epi32(_mm256_min_ps(px0, px1)),
                    _mm256_cvttps_epi32(_mm256_min_ps(py0, py1)), stride,
                    _mm256_castps_si256(keep), spare, r);
            for (int k = 0; k < 8; ++k) add_result8(b.cells, r, k);
        }
    }
    b.cells[carry_at] += carry;
}

ACCUMULATION_AVX2 inline __m256 abs8(__m256 v)
{
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
}

// cut4 for the eight queued edges from entry `at` on, operation for
// operation, so that every lane makes the pieces cut_edge makes.
ACCUMULATION_AVX2 void cut8(const accumulation_buffer& b, const edge_queue& q, int32_t at)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 tiny = _mm256_set1_ps(tiny_extent), inf = _mm256_set1_ps(infinity);
    const __m256i stride = _mm256_set1_epi32(int32_t(b.stride)), spare = spare_lanes8(b);
    const __m256 x0 = _mm256_loadu_ps(q.x0 + at), y0 = _mm256_loadu_ps(q.y0 + at);
    const __m256 x1 = _mm256_loadu_ps(q.x1 + at), y1 = _mm256_loadu_ps(q.y1 + at);
    const __m256 dx = _mm256_sub_ps(x1, x0), dy = _mm256_sub_ps(y1, y0);
    const __m256 right = _mm256_cmp_ps(dx, zero, _CMP_GT_OQ),
                 down = _mm256_cmp_ps(dy, zero, _CMP_GT_OQ);
    const __m256 steep_x = _mm256_cmp_ps(abs8(dx), tiny, _CMP_GE_OQ),
                 steep_y = _mm256_cmp_ps(abs8(dy), tiny, _CMP_GE_OQ);
    const __m256 inv_x = _mm256_and_ps(steep_x, _mm256_div_ps(one, dx));
    const __m256 inv_y = _mm256_and_ps(steep_y, _mm256_div_ps(one, dy));
    // +1 where the edge goes right (down), -1 where it does not.
    const __m256i minus_one = _mm256_set1_epi32(-1);
    const __m256i step_ix =
        _mm256_sub_epi32(minus_one, _mm256_add_epi32(_mm256_castps_si256(right),
                                                     _mm256_castps_si256(right)));
    const __m256i step_iy =
        _mm256_sub_epi32(minus_one, _mm256_add_epi32(_mm256_castps_si256(down),
                                                     _mm256_castps_si256(down)));
    const __m256 step_x = _mm256_cvtepi32_ps(step_ix),
                 step_y = _mm256_cvtepi32_ps(step_iy);
    const __m256 step_tx = abs8(inv_x), step_ty = abs8(inv_y);
    __m256i ix = _mm256_cvttps_epi32(x0), iy = _mm256_cvttps_epi32(y0);
    __m256 left = _mm256_cvtepi32_ps(ix), top = _mm256_cvtepi32_ps(iy);
    __m256 line_x = _mm256_add_ps(left, _mm256_and_ps(right, one));
    __m256 line_y = _mm256_add_ps(top, _mm256_and_ps(down, one));
    __m256 tx = select8(steep_x, _mm256_mul_ps(_mm256_sub_ps(line_x, x0), inv_x), inf);
    __m256 ty = select8(steep_y, _mm256_mul_ps(_mm256_sub_ps(line_y, y0), inv_y), inf);
    __m256 cx = x0, cy = y0;
    __m256 active = _mm256_cmp_ps(dy, zero, _CMP_NEQ_OQ);
    kernel_result8 r;
    while (_mm256_movemask_ps(active) != 0) {
        const __m256 done = _mm256_and_ps(_mm256_cmp_ps(tx, one, _CMP_GE_OQ),
                                          _mm256_cmp_ps(ty, one, _CMP_GE_OQ));
        const __m256 column = _mm256_andnot_ps(done, _mm256_cmp_ps(tx, ty, _CMP_LE_OQ));
        const __m256 row =
            _mm256_andnot_ps(_mm256_or_ps(done, column), _mm256_castsi256_ps(minus_one));
        const __m256 column_y = clamp8(_mm256_add_ps(y0, _mm256_mul_ps(tx, dy)), top,
                                       _mm256_add_ps(top, one));
        const __m256 row_x = clamp8(_mm256_add_ps(x0, _mm256_mul_ps(ty, dx)), left,
                                    _mm256_add_ps(left, one));
        const __m256 nx = select8(done, x1, select8(column, line_x, row_x));
        const __m256 ny = select8(done, y1, select8(column, column_y, line_y));
        const __m256 keep = _mm256_and_ps(active, _mm256_cmp_ps(cy, ny, _CMP_NEQ_OQ));
        if (_mm256_movemask_ps(keep) != 0) {
            kernel8(cx, cy, nx, ny, ix, iy, stride, _mm256_castps_si256(keep), spare, r);
            for (int k = 0; k < 8; ++k) add_result8(b.cells, r, k);
        }
        ix = _mm256_add_epi32(ix, _mm256_and_si256(_mm256_castps_si256(column), step_ix));
        iy = _mm256_add_epi32(iy, _mm256_and_si256(_mm256_castps_si256(row), step_iy));
        left = _mm256_add_ps(left, _mm256_and_ps(column, step_x));
        line_x = _mm256_add_ps(line_x, _mm256_and_ps(column, step_x));
        tx = _mm256_add_ps(tx, _mm256_and_ps(column, step_tx));
        top = _mm256_add_ps(top, _mm256_and_ps(row, step_y));
        line_y = _mm256_add_ps(line_y, _mm256_and_ps(row, step_y));
        ty = _mm256_add_ps(ty, _mm256_and_ps(row, step_ty));
        cx = nx;
        cy = ny;
        active = _mm256_andnot_ps(done, active);
    }
}

// cut_queued, eight at a time.
ACCUMULATION_AVX2 void cut_queued8(const accumulation_buffer& b, edge_queue& q, bool all)
{
    int32_t at = 0;
    for (; at + 8 <= q.count; at += 8) cut8(b, q, at);
    int32_t left = q.count - at;
    if (all && left > 0) {
        for (int32_t i = q.count; i < at + 8; ++i)
            q.x0[i] = q.y0[i] = q.x1[i] = q.y1[i] = 0.0f;
        cut8(b, q, at);
        left = 0;
    }
    for (int32_t i = 0; i < left; ++i) {
        q.x0[i] = q.x0[at + i];
        q.y0[i] = q.y0[at + i];
        q.x1[i] = q.x1[at + i];
        q.y1[i] = q.y1[at + i];
    }
    q.count = left;
}

// Empties the queue of other edges: those inside the image that cut_edge
// takes (a few pixels long) wait in the medium queue for cut8, apart from
// the short ones so that they do not keep short batches stepping; the rest
// are walked, clipped or dropped one by one.
ACCUMULATION_AVX2 void add_others8(const accumulation_buffer& b, walk_queues& queues)
{
    edge_queue& q = queues.other_edges;
    edge_queue& medium = queues.medium_edges;
    const float width = float(b.width), height = float(b.height);
    for (int32_t i = 0; i < q.count; ++i) {
        const float x0 = q.x0[i], y0 = q.y0[i], x1 = q.x1[i], y1 = q.y1[i];
        const float x_low = min_ps(x0, x1), x_high = max_ps(x0, x1);
        const float y_low = min_ps(y0, y1), y_high = max_ps(y0, y1);
        if (y0 != y1 && y_low >= 0.0f && y_high <= height && x_low >= 0.0f &&
            x_high <= width && short_edge(x_low, y_low, x_high, y_high)) {
            const int32_t n = medium.count;
            medium.x0[n] = x0;
            medium.y0[n] = y0;
            medium.x1[n] = x1;
            medium.y1[n] = y1;
            medium.count = n + 1;
            if (n + 1 == edge_queue::flush_mark) cut_queued8(b, medium, false);
        } else {
            add_edge<true>(b, x0, y0, x1, y1);
        }
    }
    q.count = 0;
}

// For each 8-bit lane mask, the lanes it has, in order: what moves them to
// the front of a vector.
struct compaction_table
{
    uint32_t lanes[256][8];
    constexpr compaction_table() : lanes()
    {
        for (int m = 0; m < 256; ++m) {
            int n = 0;
            for (int k = 0; k < 8; ++k)
                if (m >> k & 1) lanes[m][n++] = uint32_t(k);
        }
    }
};
constexpr compaction_table compaction;

// Appends the lanes of mask to q, in lane order; q has room for eight.
ACCUMULATION_AVX2 inline void append8(edge_queue& q, int mask, __m256 x0, __m256 y0,
                                      __m256 x1, __m256 y1)
{
    const __m256i order =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(compaction.lanes[mask]));
    const int32_t n = q.count;
    _mm256_storeu_ps(q.x0 + n, _mm256_permutevar8x32_ps(x0, order));
    _mm256_storeu_ps(q.y0 + n, _mm256_permutevar8x32_ps(y0, order));
    _mm256_storeu_ps(q.x1 + n, _mm256_permutevar8x32_ps(x1, order));
    _mm256_storeu_ps(q.y1 + n, _mm256_permutevar8x32_ps(y1, order));
    q.count = n + __builtin_popcount(unsigned(mask));
}

} // namespace

ACCUMULATION_AVX2 void accumulate_ring_avx2(const accumulation_buffer& b,
                                            walk_queues& queues, const matrix_f& m,
                                            const float* xs, const float* ys,
                                            int32_t edge_count, ring_bounds& box)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 width = _mm256_set1_ps(float(b.width)),
                 height = _mm256_set1_ps(float(b.height));
    const __m256 sx = _mm256_set1_ps(m.sx), shx = _mm256_set1_ps(m.shx),
                 tx = _mm256_set1_ps(m.tx);
    const __m256 shy = _mm256_set1_ps(m.shy), sy = _mm256_set1_ps(m.sy),
                 ty = _mm256_set1_ps(m.ty);
    const __m256i stride = _mm256_set1_epi32(int32_t(b.stride)), spare = spare_lanes8(b);
    const __m256i three = _mm256_set1_epi32(3);
    uint32_t* const cells = b.cells;
    edge_queue& short_edges = queues.short_edges;
    edge_queue& other_edges = queues.other_edges;
    __m256 x_min = _mm256_set1_ps(box.x_min), x_max = _mm256_set1_ps(box.x_max);
    __m256 y_min = _mm256_set1_ps(box.y_min), y_max = _mm256_set1_ps(box.y_max);
    kernel_result8 r;
    int32_t i = 0;
    for (; i + 8 <= edge_count; i += 8) {
        const __m256 u0 = _mm256_loadu_ps(xs + i), v0 = _mm256_loadu_ps(ys + i);
        const __m256 u1 = _mm256_loadu_ps(xs + i + 1), v1 = _mm256_loadu_ps(ys + i + 1);
        const __m256 x0 = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(sx, u0), _mm256_mul_ps(shx, v0)), tx);
        const __m256 y0 = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(shy, u0), _mm256_mul_ps(sy, v0)), ty);
        const __m256 x1 = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(sx, u1), _mm256_mul_ps(shx, v1)), tx);
        const __m256 y1 = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(shy, u1), _mm256_mul_ps(sy, v1)), ty);
        x_min = _mm256_min_ps(x_min, x1);
        x_max = _mm256_max_ps(x_max, x1);
        y_min = _mm256_min_ps(y_min, y1);
        y_max = _mm256_max_ps(y_max, y1);
        const __m256 x_low = _mm256_min_ps(x0, x1), x_high = _mm256_max_ps(x0, x1);
        const __m256 y_low = _mm256_min_ps(y0, y1), y_high = _mm256_max_ps(y0, y1);
        // Edges add_edge drops at once: flat, or above, below or right of
        // the image. A free-hand path that leaves the image stays out for
        // many edges in a row, so whole batches of them are passed over.
        const __m256 dropped =
            _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(y0, y1, _CMP_EQ_OQ),
                                      _mm256_cmp_ps(y_high, zero, _CMP_LE_OQ)),
                         _mm256_or_ps(_mm256_cmp_ps(y_low, height, _CMP_GE_OQ),
                                      _mm256_cmp_ps(x_low, width, _CMP_GE_OQ)));
        if (_mm256_movemask_ps(dropped) == 0xff) continue;
        const __m256 inside =
            _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(x_low, zero, _CMP_GE_OQ),
                                        _mm256_cmp_ps(x_high, width, _CMP_LT_OQ)),
                          _mm256_and_ps(_mm256_cmp_ps(y_low, zero, _CMP_GE_OQ),
                                        _mm256_cmp_ps(y_high, height, _CMP_LT_OQ)));
        const __m256i ix = _mm256_cvttps_epi32(x_low), iy = _mm256_cvttps_epi32(y_low);
        const __m256i ix_high = _mm256_cvttps_epi32(x_high),
                      iy_high = _mm256_cvttps_epi32(y_high);
        const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(ix, ix_high),
                                              _mm256_cmpeq_epi32(iy, iy_high));
        const __m256 keep = _mm256_and_ps(inside, _mm256_castsi256_ps(same));
        kernel8(x0, y0, x1, y1, ix, iy, stride, _mm256_castps_si256(keep), spare, r);
        // Eight edges in one cell (runs of sub-pixel edges): one addition.
        const __m256i at = _mm256_load_si256(reinterpret_cast<const __m256i*>(r.at));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(
                at, _mm256_permutevar8x32_epi32(at, _mm256_setzero_si256()))) == -1) {
            uint32_t here = 0, rest = 0;
            for (int k = 0; k < 8; ++k) {
                here += r.here[k];
                rest += r.rest[k];
            }
            uint32_t* c = cells + r.at[0];
            c[0] += here;
            asm volatile("" ::: "memory"); // as in add_piece
            c[1] += rest;
            continue; // all eight in one cell: all one-pixel edges
        }
        for (int k = 0; k < 8; ++k) add_result8(cells, r, k);
        // The others are set aside without a branch on which lanes they are:
        // short ones inside the image for cut8, and those not dropped.
        const __m256 spans = _mm256_castsi256_ps(
            _mm256_and_si256(_mm256_cmpgt_epi32(three, _mm256_sub_epi32(ix_high, ix)),
                             _mm256_cmpgt_epi32(three, _mm256_sub_epi32(iy_high, iy))));
        const __m256 cuttable = _mm256_andnot_ps(keep, _mm256_and_ps(inside, spans));
        const __m256 other =
            _mm256_andnot_ps(_mm256_or_ps(_mm256_or_ps(keep, cuttable), dropped),
                             _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
        append8(short_edges, _mm256_movemask_ps(cuttable), x0, y0, x1, y1);
        // Other edges are rare (long or clipped ones): a branch that is
        // seldom taken costs less than their four stores every batch.
        const int other_mask = _mm256_movemask_ps(other);
        if (other_mask != 0) append8(other_edges, other_mask, x0, y0, x1, y1);
        if (short_edges.count >= edge_queue::flush_mark)
            cut_queued8(b, short_edges, false);
        if (other_edges.count >= edge_queue::flush_mark) add_others8(b, queues);
    }
    // The last edges, fewer than eight: one-pixel ones to the kernel, the
    // others with the other edges (the ring's last edge is often a long one).
    const float width_f = float(b.width), height_f = float(b.height);
    float x0 = map_x(m, xs[i], ys[i]), y0 = map_y(m, xs[i], ys[i]);
    for (; i < edge_count; ++i) {
        const float x1 = map_x(m, xs[i + 1], ys[i + 1]),
                    y1 = map_y(m, xs[i + 1], ys[i + 1]);
        box.add(x1, y1);
        int32_t ix, iy;
        if (one_pixel_edge(x0, y0, x1, y1, width_f, height_f, ix, iy)) {
            add_piece(b, ix, iy, x0, y0, x1, y1);
        } else {
            const int32_t n = other_edges.count;
            other_edges.x0[n] = x0;
            other_edges.y0[n] = y0;
            other_edges.x1[n] = x1;
            other_edges.y1[n] = y1;
            other_edges.count = n + 1;
        }
        x0 = x1;
        y0 = y1;
    }
    cut_queued8(b, short_edges, true);
    add_others8(b, queues);
    cut_queued8(b, queues.medium_edges, true);
    alignas(32) float low_x[8], high_x[8], low_y[8], high_y[8];
    _mm256_store_ps(low_x, x_min);
    _mm256_store_ps(high_x, x_max);
    _mm256_store_ps(low_y, y_min);
    _mm256_store_ps(high_y, y_max);
    for (int k = 0; k < 8; ++k) {
        box.add(low_x[k], low_y[k]);
        box.add(high_x[k], high_y[k]);
    }
    box.add(map_x(m, xs[0], ys[0]), map_y(m, xs[0], ys[0]));
}

#endif
