// The edge walk's steps one edge at a time, shared by edge_walk_plain.cpp,
// edge_walk_sse2.cpp and edge_walk_avx2.cpp: quantising, the cell kernel,
// cutting, walking, clipping.
//
// Everything here has internal linkage and nothing from the standard
// library is called: edge_walk_avx2.cpp compiles this with AVX2 enabled,
// and an out-of-line copy with external linkage made there (an unoptimised
// build makes one of every inline function) could be the one the linker
// keeps for the other paths, on processors without AVX2.
#ifndef FILLERS_ACCUMULATION_EDGE_WALK_SCALAR_H
#define FILLERS_ACCUMULATION_EDGE_WALK_SCALAR_H

#include <cstddef>
#include <cstdint>

#include "fillers/accumulation/accumulation_buffer.h"
#include "fillers/accumulation/edge_walk.h"
#include "harness/geometry.h"

namespace {

constexpr float one_pixel_f = float(accumulation_buffer::one_pixel);
constexpr float infinity = __builtin_inff();
constexpr float tiny_extent = 0x1p-100f; // see cut_edge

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
// std::min and std::max, for clip_edge's doubles.
inline double min_d(double a, double b)
{
    return b < a ? b : a;
}
inline double max_d(double a, double b)
{
    return a < b ? b : a;
}
inline float abs_f(float v)
{
    return __builtin_fabsf(v);
}
template <class T> inline void swap_values(T& a, T& b)
{
    const T t = a;
    a = b;
    b = t;
}

// ring_bounds::add, for the same reason as everything here.
inline void grow(ring_bounds& box, float x, float y)
{
    box.x_min = x < box.x_min ? x : box.x_min;
    box.x_max = x > box.x_max ? x : box.x_max;
    box.y_min = y < box.y_min ? y : box.y_min;
    box.y_max = y > box.y_max ? y : box.y_max;
}

inline void push(edge_queue& q, float x0, float y0, float x1, float y1)
{
    const int32_t n = q.count;
    q.x0[n] = x0;
    q.y0[n] = y0;
    q.x1[n] = x1;
    q.y1[n] = y1;
    q.count = n + 1;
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
// one, and the reciprocals stay finite. cut_lanes (edge_walk_lanes.h) does
// the same several edges at a time, operation for operation.
inline void cut_edge(const accumulation_buffer& b, float x0, float y0, float x1, float y1)
{
    const float dx = x1 - x0, dy = y1 - y0;
    if (dy == 0.0f) return;
    const bool right = dx > 0.0f, down = dy > 0.0f;
    const bool flat_x = !(abs_f(dx) >= tiny_extent), flat_y = !(abs_f(dy) >= tiny_extent);
    const float inv_x = flat_x ? 0.0f : 1.0f / dx, inv_y = flat_y ? 0.0f : 1.0f / dy;
    int32_t ix = int32_t(x0), iy = int32_t(y0);
    float left = float(ix), top = float(iy);
    float line_x = left + (right ? 1.0f : 0.0f), line_y = top + (down ? 1.0f : 0.0f);
    float tx = flat_x ? infinity : (line_x - x0) * inv_x;
    float ty = flat_y ? infinity : (line_y - y0) * inv_y;
    const float step_tx = abs_f(inv_x), step_ty = abs_f(inv_y);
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

inline long_edge lay_long_edge(float x0, float y0, float x1, float y1)
{
    long_edge e;
    e.steep = abs_f(x1 - x0) <= abs_f(y1 - y0);
    float ua = e.steep ? y0 : x0, va = e.steep ? x0 : y0;
    float ub = e.steep ? y1 : x1, vb = e.steep ? x1 : y1;
    e.reversed = ub < ua;
    e.u0 = e.reversed ? ub : ua;
    e.v0 = e.reversed ? vb : va;
    e.u1 = e.reversed ? ua : ub;
    e.v1 = e.reversed ? va : vb;
    const float du = e.u1 - e.u0, dv = e.v1 - e.v0;
    e.flat = !(abs_f(dv) >= tiny_extent);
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
        swap_values(x0, x1);
        swap_values(y0, y1);
    }
    add_piece(b, int32_t(min_ps(x0, x1)), int32_t(min_ps(y0, y1)), x0, y0, x1, y1);
}

// An edge inside the image that spans more than cut_lines row or column
// lines, one step at a time.
__attribute__((noinline)) inline void walk_long(const accumulation_buffer& b, float x0,
                                                float y0, float x1, float y1)
{
    const long_edge e = lay_long_edge(x0, y0, x1, y1);
    for (int32_t a = e.first; a <= e.last; ++a) {
        const long_step s = step_of(e, a);
        add_long_piece(b, e, s.ua, s.va, s.us, s.vs);
        if (s.cut) add_long_piece(b, e, s.us, s.line, s.ub, s.vb);
    }
}

// Whether an edge is cut by cut_edge rather than walked: it spans at most
// cut_lines row and cut_lines column lines. Stepping t from line to line
// adds one rounding of t per line; over eight lines that stays far below
// the 1/32768 the cuts are quantised to, and edges of a few pixels (pen
// strokes) go eight at a time through the AVX2 cut instead of one by one
// through the walk.
constexpr int32_t cut_lines = 8;

inline bool short_edge(float x_low, float y_low, float x_high, float y_high)
{
    return int32_t(x_high) - int32_t(x_low) <= cut_lines &&
           int32_t(y_high) - int32_t(y_low) <= cut_lines;
}

// What walks a long edge inside the image: walk_long, or on the AVX2 path
// walk_long8, which makes the same pieces.
typedef void (*long_walk)(const accumulation_buffer& b, float x0, float y0, float x1,
                          float y1);

// An edge inside the image, y0 != y1.
template <long_walk walk>
inline void cut_inside(const accumulation_buffer& b, float x0, float y0, float x1,
                       float y1)
{
    if (short_edge(min_ps(x0, x1), min_ps(y0, y1), max_ps(x0, x1), max_ps(y0, y1)))
        cut_edge(b, x0, y0, x1, y1);
    else
        walk(b, x0, y0, x1, y1);
}

// A part of a clipped edge, x anywhere: left of the image it lands on
// x = 0, right of it it is dropped.
template <long_walk walk>
inline void cut_part(const accumulation_buffer& b, float x0, float y0, float x1, float y1)
{
    if (y0 == y1) return;
    const float width = float(b.width);
    const float mid = 0.5f * (x0 + x1);
    if (mid > width) return;
    if (mid < 0.0f) {
        cut_inside<walk>(b, 0.0f, y0, 0.0f, y1);
        return;
    }
    cut_inside<walk>(b, clamp(x0, 0.0f, width), y0, clamp(x1, 0.0f, width), y1);
}

// An edge that reaches beyond some side of the image, y0 != y1. Cut points
// are computed in double from the float ends (exact there), rounded to
// float once and shared by the two parts they separate. The parts are found
// top to bottom and handed on in the edge's own direction.
template <long_walk walk>
__attribute__((noinline)) inline void clip_edge(const accumulation_buffer& b, float ax,
                                                float ay, float bx, float by)
{
    const bool up = ay > by;
    const float fx0 = up ? bx : ax, fy0 = up ? by : ay;
    const float fx1 = up ? ax : bx, fy1 = up ? ay : by;
    const double width = b.width, height = b.height;
    const double x0 = fx0, y0 = fy0, x1 = fx1, y1 = fy1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double x_low = min_d(x0, x1), x_high = max_d(x0, x1);

    // Rows: keep [0, height].
    float ya = fy0, yb = fy1;
    double xa = x0, xb = x1;
    if (y0 < 0.0) {
        ya = 0.0f;
        xa = min_d(max_d(x0 + (0.0 - y0) * dx / dy, x_low), x_high);
    }
    if (y1 > height) {
        yb = float(b.height);
        xb = min_d(max_d(x0 + (height - y0) * dx / dy, x_low), x_high);
    }
    if (!(ya < yb)) return;

    // Columns: cut where the part crosses x = 0 and x = width.
    const double lo = min_d(xa, xb), hi = max_d(xa, xb);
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
            cut_part<walk>(b, xs[i + 1], ys[i + 1], xs[i], ys[i]);
        else
            cut_part<walk>(b, xs[i], ys[i], xs[i + 1], ys[i + 1]);
    }
}

// Any edge: dropped, cut, or clipped and cut. Not inlined, so that the
// walks' loops over edges stay small around the one-pixel edges, the many.
template <long_walk walk>
__attribute__((noinline)) inline void add_edge(const accumulation_buffer& b, float x0,
                                               float y0, float x1, float y1)
{
    const float width = float(b.width), height = float(b.height);
    // Horizontal edges carry no cover; rows outside the image are never drawn.
    if (y0 == y1) return;
    const float y_low = min_ps(y0, y1), y_high = max_ps(y0, y1);
    if (y_high <= 0.0f || y_low >= height) return;
    const float x_low = min_ps(x0, x1), x_high = max_ps(x0, x1);
    if (x_low >= width) return;
    if (y_low >= 0.0f && y_high <= height && x_low >= 0.0f && x_high <= width)
        cut_inside<walk>(b, x0, y0, x1, y1);
    else
        clip_edge<walk>(b, x0, y0, x1, y1);
}

// An edge inside one pixel of the image, which goes to the cell kernel as
// it is; decided as the SIMD walks decide it (one_pixel_lanes).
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

// The edges from (xs[k], ys[k]) to (xs[k + 1], ys[k + 1]), k < edge_count,
// one at a time: one-pixel ones to the kernel, the others to
// other(x0, y0, x1, y1). (x0, y0) is the first point, mapped by the caller.
// Grows box by the edges' ends.
template <class other_edge>
inline void walk_edges(const accumulation_buffer& b, const matrix_f& m, const float* xs,
                       const float* ys, int32_t edge_count, float x0, float y0,
                       ring_bounds& box, other_edge other)
{
    const float width = float(b.width), height = float(b.height);
    for (int32_t i = 0; i < edge_count; ++i) {
        const float x1 = map_x(m, xs[i + 1], ys[i + 1]),
                    y1 = map_y(m, xs[i + 1], ys[i + 1]);
        grow(box, x1, y1);
        int32_t ix, iy;
        if (one_pixel_edge(x0, y0, x1, y1, width, height, ix, iy))
            add_piece(b, ix, iy, x0, y0, x1, y1);
        else
            other(x0, y0, x1, y1);
        x0 = x1;
        y0 = y1;
    }
}

} // namespace

#endif
