// The edge walk eight edges at a time on AVX2, and the exact crossings' runs
// of points inside a pixel eight at a time. This file alone is compiled
// with -mavx2 (and not -mfma, which would fuse multiply-adds and change
// pixels); its entries, accumulate_ring_avx2, accumulate_rings_avx2,
// finish_rings_avx2, pixel_run_points_avx2 and map_ring_avx2, run only
// where __builtin_cpu_supports("avx2"). It has no
// static initialiser to run on other processors, and nothing in it has
// external linkage but its entries (edge_walk_scalar.h says why).
#include "fillers/accumulation/edge_walk.h"

#if defined(ACCUMULATION_SSE2)

#include <immintrin.h>

#include "fillers/accumulation/edge_walk_lanes.h"
#include "fillers/accumulation/pixel_run.h"

#if !defined(__AVX2__)
#error "edge_walk_avx2.cpp is to be compiled with -mavx2"
#endif

namespace {

// Eight lanes, for edge_walk_lanes.h.
struct lanes8
{
    typedef __m256 f;
    typedef __m256i i;
    static constexpr int count = 8;

    static f set1(float v) { return _mm256_set1_ps(v); }
    static i set1_i(int32_t v) { return _mm256_set1_epi32(v); }
    static f zero() { return _mm256_setzero_ps(); }
    static f loadu(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, f v) { _mm256_store_ps(p, v); }
    static void store(uint32_t* p, i v)
    {
        _mm256_store_si256(reinterpret_cast<i*>(p), v);
    }
    static f add(f a, f b) { return _mm256_add_ps(a, b); }
    static i add(i a, i b) { return _mm256_add_epi32(a, b); }
    static f sub(f a, f b) { return _mm256_sub_ps(a, b); }
    static i sub(i a, i b) { return _mm256_sub_epi32(a, b); }
    static f mul(f a, f b) { return _mm256_mul_ps(a, b); }
    static f div(f a, f b) { return _mm256_div_ps(a, b); }
    static f min(f a, f b) { return _mm256_min_ps(a, b); }
    static f max(f a, f b) { return _mm256_max_ps(a, b); }
    static f bit_and(f a, f b) { return _mm256_and_ps(a, b); }
    static i bit_and(i a, i b) { return _mm256_and_si256(a, b); }
    static f bit_andnot(f a, f b) { return _mm256_andnot_ps(a, b); }
    static i bit_andnot(i a, i b) { return _mm256_andnot_si256(a, b); }
    static f bit_or(f a, f b) { return _mm256_or_ps(a, b); }
    static i bit_or(i a, i b) { return _mm256_or_si256(a, b); }
    static f eq(f a, f b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static i eq(i a, i b) { return _mm256_cmpeq_epi32(a, b); }
    static f neq(f a, f b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_OQ); }
    static f lt(f a, f b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static f le(f a, f b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static f gt(f a, f b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static i gt(i a, i b) { return _mm256_cmpgt_epi32(a, b); }
    static f ge(f a, f b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static f select(f mask, f a, f b) { return _mm256_blendv_ps(b, a, mask); }
    static int movemask(f v) { return _mm256_movemask_ps(v); }
    static f abs(f v) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v); }
    static i mul_splat(i a, i b) { return _mm256_mullo_epi32(a, b); }
    static f to_float(i v) { return _mm256_cvtepi32_ps(v); }
    static i truncate(f v) { return _mm256_cvttps_epi32(v); }
    static i round(f v) { return _mm256_cvtps_epi32(v); }
    static i bits(f v) { return _mm256_castps_si256(v); }
    static f floats(i v) { return _mm256_castsi256_ps(v); }
    static i lane_index() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    // The least (greatest) lane: halves, then pairs, then neighbours.
    static float low(f v)
    {
        __m128 h = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        h = _mm_min_ps(h, _mm_movehl_ps(h, h));
        return _mm_cvtss_f32(_mm_min_ss(h, _mm_shuffle_ps(h, h, 1)));
    }
    static float high(f v)
    {
        __m128 h = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        h = _mm_max_ps(h, _mm_movehl_ps(h, h));
        return _mm_cvtss_f32(_mm_max_ss(h, _mm_shuffle_ps(h, h, 1)));
    }
};

inline __m256 clamp8(__m256 v, __m256 low, __m256 high)
{
    return _mm256_min_ps(_mm256_max_ps(v, low), high);
}

inline int32_t horizontal_min8(__m256i v)
{
    v = _mm256_min_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_min_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm256_min_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm256_cvtsi256_si32(v);
}

inline int32_t horizontal_max8(__m256i v)
{
    v = _mm256_max_epi32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_max_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm256_max_epi32(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm256_cvtsi256_si32(v);
}

// walk_long, eight steps at a time, operation for operation.
void walk_long8(const accumulation_buffer& b, float x0, float y0, float x1, float y1)
{
    typedef lanes8 L;
    const long_edge e = lay_long_edge(x0, y0, x1, y1);
    const __m256 u0 = _mm256_set1_ps(e.u0), v0 = _mm256_set1_ps(e.v0);
    const __m256 u1 = _mm256_set1_ps(e.u1), v1 = _mm256_set1_ps(e.v1);
    const __m256 dvdu = _mm256_set1_ps(e.dvdu), dudv = _mm256_set1_ps(e.dudv);
    const __m256 v_low = _mm256_set1_ps(e.v_low), v_high = _mm256_set1_ps(e.v_high);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 slanted = _mm256_castsi256_ps(_mm256_set1_epi32(e.flat ? 0 : -1));
    const __m256i first = _mm256_set1_epi32(e.first), last = _mm256_set1_epi32(e.last);
    const __m256i stride = _mm256_set1_epi32(int32_t(b.stride)),
                  spare = spare_lanes<L>(b);
    kernel_result<L> r;
    // The rest of the last vector chunk, for the cell right of it.
    uint32_t carry_at = b.spare, carry = 0;
    for (int32_t a0 = e.first; a0 <= e.last; a0 += 8) {
        const __m256i a = _mm256_add_epi32(_mm256_set1_epi32(a0), L::lane_index());
        const __m256 active = _mm256_castsi256_ps(
            _mm256_cmpgt_epi32(_mm256_add_epi32(last, _mm256_set1_epi32(1)), a));
        const __m256 is_first = _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, first));
        const __m256 is_last = _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, last));
        const __m256 fa = _mm256_cvtepi32_ps(a);
        const __m256 fb = _mm256_cvtepi32_ps(_mm256_add_epi32(a, _mm256_set1_epi32(1)));
        const __m256 ua = L::select(is_first, u0, fa), ub = L::select(is_last, u1, fb);
        __m256 va = L::select(
            is_first, v0,
            clamp8(_mm256_add_ps(v0, _mm256_mul_ps(_mm256_sub_ps(fa, u0), dvdu)), v_low,
                   v_high));
        __m256 vb = L::select(
            is_last, v1,
            clamp8(_mm256_add_ps(v0, _mm256_mul_ps(_mm256_sub_ps(fb, u0), dvdu)), v_low,
                   v_high));
        const __m256 v_min = _mm256_min_ps(va, vb), v_max = _mm256_max_ps(va, vb);
        const __m256 line = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(v_max));
        const __m256 cut = _mm256_and_ps(slanted, _mm256_cmp_ps(line, v_min, _CMP_GT_OQ));
        const __m256 us = L::select(
            cut,
            clamp8(_mm256_add_ps(u0, _mm256_mul_ps(_mm256_sub_ps(line, v0), dudv)), ua,
                   ub),
            ub);
        const __m256 vs = L::select(cut, line, vb);
        const __m256 rising = _mm256_cmp_ps(va, line, _CMP_LT_OQ);
        const __m256 below = _mm256_sub_ps(line, one), above = _mm256_add_ps(line, one);
        va = L::select(
            cut, L::select(rising, _mm256_max_ps(va, below), _mm256_min_ps(va, above)),
            va);
        vb = L::select(
            cut, L::select(rising, _mm256_min_ps(vb, above), _mm256_max_ps(vb, below)),
            vb);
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
                swap_values(p0x, p1x);
                swap_values(p0y, p1y);
                swap_values(q0x, q1x);
                swap_values(q0y, q1y);
            }
            const __m256 keep1 =
                _mm256_and_ps(active, _mm256_cmp_ps(p0y, p1y, _CMP_NEQ_OQ));
            const __m256 keep2 = _mm256_and_ps(_mm256_and_ps(active, cut),
                                               _mm256_cmp_ps(q0y, q1y, _CMP_NEQ_OQ));
            const __m256i row1 = _mm256_cvttps_epi32(_mm256_min_ps(p0y, p1y));
            const __m256i row2 = _mm256_cvttps_epi32(_mm256_min_ps(q0y, q1y));
            const __m256i zero_i = _mm256_setzero_si256();
            kernel<L>(p0x, p0y, p1x, p1y, _mm256_cvttps_epi32(_mm256_min_ps(p0x, p1x)),
                      row1, stride, _mm256_castps_si256(keep1), spare, r);
            const __m256i here1 =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(r.here));
            const __m256i rest1 =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(r.rest));
            __m256i here2 = zero_i, rest2 = zero_i;
            if (_mm256_movemask_ps(keep2) != 0) {
                kernel<L>(q0x, q0y, q1x, q1y,
                          _mm256_cvttps_epi32(_mm256_min_ps(q0x, q1x)), row2, stride,
                          _mm256_castps_si256(keep2), spare, r);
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
                swap_values(px0, px1);
                swap_values(py0, py1);
            }
            __m256 keep = _mm256_and_ps(active, _mm256_cmp_ps(py0, py1, _CMP_NEQ_OQ));
            if (piece == 1) keep = _mm256_and_ps(keep, cut);
            if (_mm256_movemask_ps(keep) == 0) continue;
            kernel<L>(px0, py0, px1, py1, _mm256_cvttps_epi32(_mm256_min_ps(px0, px1)),
                      _mm256_cvttps_epi32(_mm256_min_ps(py0, py1)), stride,
                      _mm256_castps_si256(keep), spare, r);
            add_results(b.cells, r);
        }
    }
    b.cells[carry_at] += carry;
}

// Empties the queue of other edges: those inside the image that cut_edge
// takes (a few pixels long) wait in the medium queue for cut_lanes, apart
// from the short ones so that they do not keep short batches stepping; the
// rest are walked, clipped or dropped one by one.
void add_others8(const accumulation_buffer& b, walk_queues& queues)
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
            push(medium, x0, y0, x1, y1);
            if (medium.count >= edge_queue::flush_mark)
                cut_queued<lanes8>(b, medium, false);
        } else {
            add_edge<walk_long8>(b, x0, y0, x1, y1);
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
inline void append8(edge_queue& q, int mask, const edge_lanes<lanes8>& e)
{
    const __m256i order =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(compaction.lanes[mask]));
    const int32_t n = q.count;
    _mm256_storeu_ps(q.x0 + n, _mm256_permutevar8x32_ps(e.x0, order));
    _mm256_storeu_ps(q.y0 + n, _mm256_permutevar8x32_ps(e.y0, order));
    _mm256_storeu_ps(q.x1 + n, _mm256_permutevar8x32_ps(e.x1, order));
    _mm256_storeu_ps(q.y1 + n, _mm256_permutevar8x32_ps(e.y1, order));
    q.count = n + __builtin_popcount(unsigned(mask));
}

// One batch of a ring's edges: one-pixel ones to the kernel, the others
// set aside in the queues (cut once the queue holds a flush mark's worth).
// Inlined into the ring's loop, cells loaded once before it.
__attribute__((always_inline)) inline void
walk_batch(const accumulation_buffer& b, uint32_t* cells, walk_queues& queues,
           const ring_lanes<lanes8>& ring, const edge_lanes<lanes8>& e)
{
    edge_queue& short_edges = queues.short_edges;
    edge_queue& other_edges = queues.other_edges;
    // A free-hand path that leaves the image stays out for many edges
    // in a row, so whole batches of dropped edges are passed over.
    const __m256 dropped = e.dropped(ring);
    if (_mm256_movemask_ps(dropped) == 0xff) return;
    kernel_result<lanes8> r;
    one_pixel_lanes<lanes8> p(e, ring);
    p.run_kernel(e, ring, r);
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
        return; // all eight in one cell: all one-pixel edges
    }
    const int one_pixel = _mm256_movemask_ps(p.one_pixel);
    if (one_pixel != 0) add_kept(cells, r, one_pixel);
    // The others are set aside without a branch on which lanes they are:
    // short ones inside the image for cut_lanes; medium ones, also cut,
    // straight to their own queue (as add_others8 would send them); and
    // those not dropped.
    const __m256 taken = _mm256_or_ps(p.one_pixel, dropped);
    const __m256 cuttable = _mm256_andnot_ps(taken, p.few_lines());
    const __m256 rest = _mm256_andnot_ps(_mm256_or_ps(taken, cuttable),
                                         _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
    append8(short_edges, _mm256_movemask_ps(cuttable), e);
    // Medium and other edges are rare (a glyph has one or two, long or
    // clipped ones fewer): a branch that is seldom taken costs less than
    // their four stores every batch.
    if (_mm256_movemask_ps(rest) != 0) {
        const __m256 medium = _mm256_and_ps(rest, p.cut_not_walked());
        const int medium_mask = _mm256_movemask_ps(medium);
        if (medium_mask != 0) {
            append8(queues.medium_edges, medium_mask, e);
            if (queues.medium_edges.count >= edge_queue::flush_mark)
                cut_queued<lanes8>(b, queues.medium_edges, false);
        }
        const int other_mask = _mm256_movemask_ps(_mm256_andnot_ps(medium, rest));
        if (other_mask != 0) append8(other_edges, other_mask, e);
    }
    if (short_edges.count >= edge_queue::flush_mark)
        cut_queued<lanes8>(b, short_edges, false);
    if (other_edges.count >= edge_queue::flush_mark) add_others8(b, queues);
}

} // namespace

namespace {

// Gaps a walk_points call takes: the contours of a glyph, and more.
constexpr int32_t gap_capacity = 32;

// The lanes of an 8-bit mask, all ones where set.
inline __m256 lanes_of(int mask)
{
    const __m256i bit = _mm256_sllv_epi32(_mm256_set1_epi32(1), lanes8::lane_index());
    return _mm256_castsi256_ps(
        _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(mask), bit), bit));
}

// The edges from (xs[k], ys[k]) to (xs[k + 1], ys[k + 1]), k < edge_count,
// eight at a time, but for the edges whose k is in gaps (ascending): those
// become points at their start, which add nothing. Grows box.
void walk_points(const accumulation_buffer& b, walk_queues& queues, const matrix_f& m,
                 const float* xs, const float* ys, int32_t edge_count, const int32_t* gaps,
                 int32_t gap_count, ring_bounds& box)
{
    ring_lanes<lanes8> ring(b, m, box);
    uint32_t* const cells = b.cells;
    const int32_t* const gaps_end = gaps + gap_count;
    int32_t i = 0;
    for (; i + 8 <= edge_count; i += 8) {
        if (gaps != gaps_end && *gaps < i + 8) {
            // A gap in this batch (rare: once a contour): its lanes end
            // where they start (a point under any matrix), so they are
            // dropped or, as one-pixel edges, add no cover.
            int gap_lanes = 0;
            for (; gaps != gaps_end && *gaps < i + 8; ++gaps) gap_lanes |= 1 << (*gaps - i);
            const __m256 v0 = _mm256_loadu_ps(ys + i);
            const __m256 u0 = _mm256_loadu_ps(xs + i), gap = lanes_of(gap_lanes);
            edge_lanes<lanes8> e(ring, u0, v0,
                                 _mm256_blendv_ps(_mm256_loadu_ps(xs + i + 1), u0, gap),
                                 _mm256_blendv_ps(_mm256_loadu_ps(ys + i + 1), v0, gap));
            walk_batch(b, cells, queues, ring, e);
            continue;
        }
        edge_lanes<lanes8> e(ring, xs + i, ys + i);
        walk_batch(b, cells, queues, ring, e);
    }
    // The last edges, fewer than eight, as one batch too (a glyph's ring has
    // a few dozen edges, so its tail is a good part of it). Lanes past the
    // ring load nothing (a masked load touches no memory there) and hold a
    // flat edge at the ring's last point, which is dropped and grows the box
    // by a point it has; so do the gaps among them.
    if (i < edge_count) {
        const __m256i in_ring = _mm256_cmpgt_epi32(_mm256_set1_epi32(edge_count - i),
                                                   lanes8::lane_index());
        const __m256 in = _mm256_castsi256_ps(in_ring);
        const __m256 end_x = _mm256_set1_ps(xs[edge_count]);
        const __m256 end_y = _mm256_set1_ps(ys[edge_count]);
        const __m256 u0 = _mm256_blendv_ps(end_x, _mm256_maskload_ps(xs + i, in_ring), in);
        const __m256 v0 = _mm256_blendv_ps(end_y, _mm256_maskload_ps(ys + i, in_ring), in);
        __m256 u1 = _mm256_blendv_ps(end_x, _mm256_maskload_ps(xs + i + 1, in_ring), in);
        __m256 v1 = _mm256_blendv_ps(end_y, _mm256_maskload_ps(ys + i + 1, in_ring), in);
        if (gaps != gaps_end) {
            int gap_lanes = 0;
            for (; gaps != gaps_end; ++gaps) gap_lanes |= 1 << (*gaps - i);
            const __m256 gap = lanes_of(gap_lanes);
            u1 = _mm256_blendv_ps(u1, u0, gap);
            v1 = _mm256_blendv_ps(v1, v0, gap);
        }
        edge_lanes<lanes8> e(ring, u0, v0, u1, v1);
        walk_batch(b, cells, queues, ring, e);
    }
    // The queues wait for the fill's next ring (finish_rings_avx2): a glyph's
    // rings are short, and cut per ring they left lanes empty.
    ring.fold_into(box);
    grow(box, map_x(m, xs[0], ys[0]), map_y(m, xs[0], ys[0]));
}

} // namespace

void accumulate_ring_avx2(const accumulation_buffer& b, walk_queues& queues,
                          const matrix_f& m, const float* xs, const float* ys,
                          int32_t edge_count, ring_bounds& box)
{
    walk_points(b, queues, m, xs, ys, edge_count, nullptr, 0, box);
}

void accumulate_rings_avx2(const accumulation_buffer& b, walk_queues& queues,
                           const matrix_f& m, const float* xs, const float* ys,
                           const int32_t* contour_ends, int32_t contour_count,
                           ring_bounds& box)
{
    if (contour_count <= 0) return;
    // Edge contour_ends[c] - 1 runs from contour c's closing copy to the
    // next contour's first point: a gap, for every contour but the last.
    int32_t gaps[gap_capacity];
    int32_t done = 0;
    while (done < contour_count) {
        const int32_t first = done == 0 ? 0 : contour_ends[done - 1];
        const int32_t count =
            contour_count - done < gap_capacity + 1 ? contour_count - done : gap_capacity + 1;
        for (int32_t c = 0; c + 1 < count; ++c) gaps[c] = contour_ends[done + c] - 1 - first;
        const int32_t last = contour_ends[done + count - 1];
        walk_points(b, queues, m, xs + first, ys + first, last - first - 1, gaps, count - 1,
                    box);
        done += count;
    }
}

void finish_rings_avx2(const accumulation_buffer& b, walk_queues& queues)
{
    if (queues.other_edges.count != 0) add_others8(b, queues);
    // The medium edges left (fewer than eight after the cut) join the short
    // ones (fewer than the flush mark), so that a fill pads one batch, not two.
    edge_queue& medium = queues.medium_edges;
    edge_queue& short_edges = queues.short_edges;
    cut_queued<lanes8>(b, medium, false);
    for (int32_t i = 0; i < medium.count; ++i)
        push(short_edges, medium.x0[i], medium.y0[i], medium.x1[i], medium.y1[i]);
    medium.count = 0;
    cut_queued<lanes8>(b, short_edges, true);
}

int32_t pixel_run_points_avx2(pixel_run& run, int32_t i)
{
    return pixel_run_points<true>(run, i);
}

void map_ring_avx2(const matrix_f& m, const float* xs, const float* ys, int32_t count,
                   float* mx, float* my, ring_bounds& box)
{
    map_ring<true>(m, xs, ys, count, mx, my, box);
}

#endif
