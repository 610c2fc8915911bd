// The edge walk's steps several edges at a time, written once over a lane
// type L and instantiated by edge_walk_sse2.cpp (4 lanes) and
// edge_walk_avx2.cpp (8 lanes). Each lane does what the scalar step in
// edge_walk_scalar.h does, operation for operation, so every path makes the
// same pieces.
//
// L gives, as static functions on its float vector f and its vector i of
// 32-bit integers: count (lanes); set1, set1_i, zero, loadu, store; add,
// sub (on f and on i), mul, div, min, max; bit_and, bit_andnot (~a & b),
// bit_or (on f and on i); the float comparisons eq, neq, lt, le, gt, ge and
// the integer ones eq, gt (all-ones lanes where true); select (mask ? a :
// b); movemask; abs; mul_splat (the low 32 bits of a * b, b the same in
// every lane); to_float (exact), truncate (toward zero), round (to nearest
// even); bits and floats (the same bits seen as the other type);
// lane_index (0, 1, ...); low and high (the least and greatest lane).
//
// Internal linkage throughout, for the reason given in edge_walk_scalar.h.
#ifndef FILLERS_ACCUMULATION_EDGE_WALK_LANES_H
#define FILLERS_ACCUMULATION_EDGE_WALK_LANES_H

#include "fillers/accumulation/edge_walk_scalar.h"

namespace {

// add_piece for L::count pieces, up to the additions: the cell offsets and
// the two amounts, for the caller to add to the lanes it keeps.
template <class L> struct kernel_result
{
    alignas(sizeof(typename L::f)) uint32_t at[L::count];
    alignas(sizeof(typename L::f)) uint32_t here[L::count];
    alignas(sizeof(typename L::f)) uint32_t rest[L::count];
};

// The spare cells of the lanes, two apart: see accumulation_buffer::spare.
template <class L> inline typename L::i spare_lanes(const accumulation_buffer& b)
{
    const typename L::i lane = L::lane_index();
    return L::add(L::set1_i(int32_t(b.spare)), L::add(lane, lane));
}

// The kernel's offsets and amounts for every lane, kept or not: for a
// caller that adds only the lanes it keeps.
template <class L>
inline void kernel_all(typename L::f x0, typename L::f y0, typename L::f x1, typename L::f y1,
                       typename L::i ix, typename L::i iy, typename L::f left,
                       typename L::f top, typename L::i stride, typename L::i& at,
                       typename L::i& here, typename L::i& rest)
{
    typedef typename L::f f;
    typedef typename L::i i;
    const f scale = L::set1(one_pixel_f);
    const i cover = L::sub(L::round(L::mul(L::sub(y1, top), scale)),
                           L::round(L::mul(L::sub(y0, top), scale)));
    const f right_share = L::sub(
        L::set1(1.0f), L::mul(L::set1(0.5f), L::add(L::sub(x0, left), L::sub(x1, left))));
    here = L::round(L::mul(L::to_float(cover), right_share));
    rest = L::sub(cover, here);
    at = L::add(L::mul_splat(iy, stride), ix);
}

template <class L>
inline void kernel(typename L::f x0, typename L::f y0, typename L::f x1, typename L::f y1,
                   typename L::i ix, typename L::i iy, typename L::i stride,
                   typename L::i keep, typename L::i spare, kernel_result<L>& out)
{
    typename L::i at, here, rest;
    kernel_all<L>(x0, y0, x1, y1, ix, iy, L::to_float(ix), L::to_float(iy), stride, at, here,
                  rest);
    // Lanes outside keep add nothing to a spare cell of their own.
    L::store(out.at, L::bit_or(L::bit_and(at, keep), L::bit_andnot(keep, spare)));
    L::store(out.here, L::bit_and(here, keep));
    L::store(out.rest, L::bit_and(rest, keep));
}

template <class L>
inline void add_result(uint32_t* cells, const kernel_result<L>& r, int k)
{
    uint32_t* cell = cells + r.at[k];
    cell[0] += r.here[k];
    asm volatile("" ::: "memory"); // as in add_piece
    cell[1] += r.rest[k];
}

template <class L> inline void add_results(uint32_t* cells, const kernel_result<L>& r)
{
    // Unrolled: as a loop its counter costs a third as much again.
#pragma GCC unroll 8
    for (int k = 0; k < L::count; ++k) add_result(cells, r, k);
}

// The lanes of mask kept (not zero): all of them straight, else only those,
// by bitscan, rather than every lane's zeros into spare cells.
template <class L>
inline void add_kept(uint32_t* cells, const kernel_result<L>& r, int kept)
{
    if (kept == (1 << L::count) - 1) {
        add_results(cells, r);
        return;
    }
    do {
        add_result(cells, r, __builtin_ctz(unsigned(kept)));
        kept &= kept - 1;
    } while (kept != 0);
}

// cut_edge for the L::count queued edges from entry `at` on, lanes in step.
template <class L>
void cut_lanes(const accumulation_buffer& b, const edge_queue& q, int32_t at)
{
    typedef typename L::f f;
    typedef typename L::i i;
    const f zero = L::zero(), one = L::set1(1.0f);
    const f tiny = L::set1(tiny_extent), inf = L::set1(infinity);
    const i stride = L::set1_i(int32_t(b.stride));
    const f x0 = L::loadu(q.x0 + at), y0 = L::loadu(q.y0 + at);
    const f x1 = L::loadu(q.x1 + at), y1 = L::loadu(q.y1 + at);
    const f dx = L::sub(x1, x0), dy = L::sub(y1, y0);
    const f right = L::gt(dx, zero), down = L::gt(dy, zero);
    const f steep_x = L::ge(L::abs(dx), tiny), steep_y = L::ge(L::abs(dy), tiny);
    const f inv_x = L::bit_and(steep_x, L::div(one, dx));
    const f inv_y = L::bit_and(steep_y, L::div(one, dy));
    // +1 where the edge goes right (down), -1 where it does not.
    const i minus_one = L::set1_i(-1);
    const i step_ix = L::sub(minus_one, L::add(L::bits(right), L::bits(right)));
    const i step_iy = L::sub(minus_one, L::add(L::bits(down), L::bits(down)));
    const f step_tx = L::abs(inv_x), step_ty = L::abs(inv_y);
    // The next column (row) line from the cell's corner. The corner and the
    // lines are made afresh from ix and iy each step (exact, small
    // integers) rather than stepped: fewer vectors live, fewer spilled.
    const f ahead_x = L::bit_and(right, one), ahead_y = L::bit_and(down, one);
    i ix = L::truncate(x0), iy = L::truncate(y0);
    f left = L::to_float(ix), top = L::to_float(iy);
    f line_x = L::add(left, ahead_x), line_y = L::add(top, ahead_y);
    f tx = L::select(steep_x, L::mul(L::sub(line_x, x0), inv_x), inf);
    f ty = L::select(steep_y, L::mul(L::sub(line_y, y0), inv_y), inf);
    f cx = x0, cy = y0;
    f active = L::neq(dy, zero);
    kernel_result<L> r;
    while (L::movemask(active) != 0) {
        const f done = L::bit_and(L::ge(tx, one), L::ge(ty, one));
        const f column = L::bit_andnot(done, L::le(tx, ty));
        const f row = L::bit_andnot(L::bit_or(done, column), L::floats(minus_one));
        const f column_y =
            L::min(L::max(L::add(y0, L::mul(tx, dy)), top), L::add(top, one));
        const f row_x =
            L::min(L::max(L::add(x0, L::mul(ty, dx)), left), L::add(left, one));
        const f nx = L::select(done, x1, L::select(column, line_x, row_x));
        const f ny = L::select(done, y1, L::select(column, column_y, line_y));
        const f keep = L::bit_and(active, L::neq(cy, ny));
        // After the first step or two most lanes have finished, and lanes
        // not kept are never added, so their results need no mask.
        const int live = L::movemask(keep);
        if (live != 0) {
            i at, here, rest;
            kernel_all<L>(cx, cy, nx, ny, ix, iy, left, top, stride, at, here, rest);
            L::store(r.at, at);
            L::store(r.here, here);
            L::store(r.rest, rest);
            add_kept(b.cells, r, live);
        }
        ix = L::add(ix, L::bit_and(L::bits(column), step_ix));
        iy = L::add(iy, L::bit_and(L::bits(row), step_iy));
        left = L::to_float(ix);
        line_x = L::add(left, ahead_x);
        tx = L::add(tx, L::bit_and(column, step_tx));
        top = L::to_float(iy);
        line_y = L::add(top, ahead_y);
        ty = L::add(ty, L::bit_and(row, step_ty));
        cx = nx;
        cy = ny;
        active = L::bit_andnot(done, active);
    }
}

// Cuts the queued edges L::count at a time; with all, the last group is
// padded with points (which add nothing), else the last few wait on.
template <class L> void cut_queued(const accumulation_buffer& b, edge_queue& q, bool all)
{
    int32_t at = 0;
    for (; at + L::count <= q.count; at += L::count) cut_lanes<L>(b, q, at);
    int32_t left = q.count - at;
    if (all && left > 0) {
        // Lanes from left on become points at 0: masked in place (at is a
        // multiple of the lanes, within capacity), not four calls to memset.
        const typename L::f real = L::floats(L::gt(L::set1_i(left), L::lane_index()));
        float* const rows[] = {q.x0, q.y0, q.x1, q.y1};
        for (float* v : rows) L::store(v + at, L::bit_and(real, L::loadu(v + at)));
        cut_lanes<L>(b, q, at);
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

// What a ring walk keeps in lanes: the matrix, the image's size, the
// kernel's constants and the box of the points mapped so far (each lane
// its own, folded into the ring's box at the end).
template <class L> struct ring_lanes
{
    typedef typename L::f f;
    typedef typename L::i i;
    f sx, shx, tx, shy, sy, ty;
    f width, height; // [pixels]
    i stride, spare;
    f x_min, x_max, y_min, y_max;

    ring_lanes(const accumulation_buffer& b, const matrix_f& m, const ring_bounds& box)
        : sx(L::set1(m.sx)), shx(L::set1(m.shx)), tx(L::set1(m.tx)), shy(L::set1(m.shy)),
          sy(L::set1(m.sy)), ty(L::set1(m.ty)), width(L::set1(float(b.width))),
          height(L::set1(float(b.height))), stride(L::set1_i(int32_t(b.stride))),
          spare(spare_lanes<L>(b)), x_min(L::set1(box.x_min)), x_max(L::set1(box.x_max)),
          y_min(L::set1(box.y_min)), y_max(L::set1(box.y_max))
    {}

    // Bound by bound, not corner by corner: a lane that mapped no point
    // (a ring of fewer edges than lanes) still holds the box it started
    // from, which is empty (+inf .. -inf) for a fill's first ring; read as
    // corners, its +inf minimum would become the box's maximum and the
    // sweep would cover the whole image.
    void fold_into(ring_bounds& box) const
    {
        // No lane holds a NaN (the filler maps and checks points that
        // could overflow first), so the order of min and max is free.
        const float low_x = L::low(x_min), high_x = L::high(x_max);
        const float low_y = L::low(y_min), high_y = L::high(y_max);
        box.x_min = low_x < box.x_min ? low_x : box.x_min;
        box.x_max = high_x > box.x_max ? high_x : box.x_max;
        box.y_min = low_y < box.y_min ? low_y : box.y_min;
        box.y_max = high_y > box.y_max ? high_y : box.y_max;
    }
};

// L::count consecutive edges of a ring, mapped as map_x and map_y map them.
// Made once a batch and kept in registers, so not declared const: GCC
// leaves a const object that a constructor fills in memory, a store and a
// load for every field (likewise one_pixel_lanes).
template <class L> struct edge_lanes
{
    typedef typename L::f f;
    f x0, y0, x1, y1; // [pixels]
    f x_low, x_high, y_low, y_high;

    // Edges from (xs[k], ys[k]) to (xs[k + 1], ys[k + 1]); grows the box by
    // their ends (their starts are the ends of the edges before).
    edge_lanes(ring_lanes<L>& ring, const float* xs, const float* ys)
        : edge_lanes(ring, L::loadu(xs), L::loadu(ys), L::loadu(xs + 1), L::loadu(ys + 1))
    {}

    // Edges from (u0, v0) to (u1, v1), before the matrix; grows the box by
    // their ends.
    edge_lanes(ring_lanes<L>& ring, f u0, f v0, f u1, f v1)
    {
        x0 = L::add(L::add(L::mul(ring.sx, u0), L::mul(ring.shx, v0)), ring.tx);
        y0 = L::add(L::add(L::mul(ring.shy, u0), L::mul(ring.sy, v0)), ring.ty);
        x1 = L::add(L::add(L::mul(ring.sx, u1), L::mul(ring.shx, v1)), ring.tx);
        y1 = L::add(L::add(L::mul(ring.shy, u1), L::mul(ring.sy, v1)), ring.ty);
        ring.x_min = L::min(ring.x_min, x1);
        ring.x_max = L::max(ring.x_max, x1);
        ring.y_min = L::min(ring.y_min, y1);
        ring.y_max = L::max(ring.y_max, y1);
        x_low = L::min(x0, x1);
        x_high = L::max(x0, x1);
        y_low = L::min(y0, y1);
        y_high = L::max(y0, y1);
    }

    // The edges add_edge drops at once: flat, above, below or right of the image.
    f dropped(const ring_lanes<L>& ring) const
    {
        const f zero = L::zero();
        return L::bit_or(L::bit_or(L::eq(y0, y1), L::le(y_high, zero)),
                         L::bit_or(L::ge(y_low, ring.height), L::ge(x_low, ring.width)));
    }
};

// one_pixel_edge in lanes: inside is the box inside the image, one_pixel
// the lanes that also lie in one cell, (ix, iy); those go to the kernel as
// they are.
template <class L> struct one_pixel_lanes
{
    typedef typename L::f f;
    typedef typename L::i i;
    f inside, one_pixel;
    i ix, iy, ix_high, iy_high;

    one_pixel_lanes(const edge_lanes<L>& e, const ring_lanes<L>& ring)
    {
        const f zero = L::zero();
        inside =
            L::bit_and(L::bit_and(L::ge(e.x_low, zero), L::lt(e.x_high, ring.width)),
                       L::bit_and(L::ge(e.y_low, zero), L::lt(e.y_high, ring.height)));
        ix = L::truncate(e.x_low);
        iy = L::truncate(e.y_low);
        ix_high = L::truncate(e.x_high);
        iy_high = L::truncate(e.y_high);
        const i same = L::bit_and(L::eq(ix, ix_high), L::eq(iy, iy_high));
        one_pixel = L::bit_and(inside, L::floats(same));
    }

    // The lanes inside the image that cross at most two row and two column
    // lines: what the ring walks queue for cut_lanes.
    f few_lines() const
    {
        const i three = L::set1_i(3);
        const i spans = L::bit_and(L::gt(three, L::sub(ix_high, ix)),
                                   L::gt(three, L::sub(iy_high, iy)));
        return L::bit_and(inside, L::floats(spans));
    }

    // The lanes inside the image that cross at most cut_lines row and
    // cut_lines column lines: cut, not walked (short_edge).
    f cut_not_walked() const
    {
        const i limit = L::set1_i(cut_lines + 1);
        const i spans = L::bit_and(L::gt(limit, L::sub(ix_high, ix)),
                                   L::gt(limit, L::sub(iy_high, iy)));
        return L::bit_and(inside, L::floats(spans));
    }

    // The kernel on the one-pixel lanes, into r.
    void run_kernel(const edge_lanes<L>& e, const ring_lanes<L>& ring,
                    kernel_result<L>& r) const
    {
        kernel<L>(e.x0, e.y0, e.x1, e.y1, ix, iy, ring.stride, L::bits(one_pixel),
                  ring.spare, r);
    }
};

} // namespace

#endif
