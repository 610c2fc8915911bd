// The edge walk four edges at a time on SSE2, which every x86-64
// processor has: no run-time check.
#include "fillers/accumulation/edge_walk.h"

#if defined(ACCUMULATION_SSE2)

#include <immintrin.h>

#include "fillers/accumulation/edge_walk_lanes.h"

namespace {

// Four lanes, for edge_walk_lanes.h.
struct lanes4
{
    // The names f and i, together with count and the static functions below, are what the
    // templates instantiated with lanes4 work through, so signatures and lane order have to stay
    // as they are.
    typedef __m128 f;
    typedef __m128i i;
    static constexpr int count = 4;

    static f set1(float v) { return _mm_set1_ps(v); }
    static i set1_i(int32_t v) { return _mm_set1_epi32(v); }
    static f zero() { return _mm_setzero_ps(); }
    static f loadu(const float* p) { return _mm_loadu_ps(p); }
    // Both store overloads need p on a 16-byte boundary and fault otherwise; loadu takes any
    // address, as a ring's points start anywhere.
    static void store(float* p, f v) { _mm_store_ps(p, v); }
    static void store(uint32_t* p, i v) { _mm_store_si128(reinterpret_cast<i*>(p), v); }
    static f add(f a, f b) { return _mm_add_ps(a, b); }
    static i add(i a, i b) { return _mm_add_epi32(a, b); }
    static f sub(f a, f b) { return _mm_sub_ps(a, b); }
    static i sub(i a, i b) { return _mm_sub_epi32(a, b); }
    static f mul(f a, f b) { return _mm_mul_ps(a, b); }
    static f div(f a, f b) { return _mm_div_ps(a, b); }
    // When a lane of either operand is NaN, min and max give the lane of b, so swapping the
    // arguments can change the result.
    static f min(f a, f b) { return _mm_min_ps(a, b); }
    static f max(f a, f b) { return _mm_max_ps(a, b); }
    static f bit_and(f a, f b) { return _mm_and_ps(a, b); }
    static i bit_and(i a, i b) { return _mm_and_si128(a, b); }
    // The first operand is the inverted one: ~a & b.
    static f bit_andnot(f a, f b) { return _mm_andnot_ps(a, b); }
    static i bit_andnot(i a, i b) { return _mm_andnot_si128(a, b); }
    static f bit_or(f a, f b) { return _mm_or_ps(a, b); }
    static i bit_or(i a, i b) { return _mm_or_si128(a, b); }
    static f eq(f a, f b) { return _mm_cmpeq_ps(a, b); }
    static i eq(i a, i b) { return _mm_cmpeq_epi32(a, b); }
    static f neq(f a, f b) { return _mm_cmpneq_ps(a, b); }
    static f lt(f a, f b) { return _mm_cmplt_ps(a, b); }
    static f le(f a, f b) { return _mm_cmple_ps(a, b); }
    static f gt(f a, f b) { return _mm_cmpgt_ps(a, b); }
    static i gt(i a, i b) { return _mm_cmpgt_epi32(a, b); }
    static f ge(f a, f b) { return _mm_cmpge_ps(a, b); }
    // Each mask lane has to be all ones or all zeros, as the comparisons give; a mixed one would
    // blend the bits of a and b.
    static f select(f mask, f a, f b)
    {
        return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
    }
    static int movemask(f v) { return _mm_movemask_ps(v); }
    // -0.0f has only the sign bit set, so clearing that bit leaves the magnitude.
    static f abs(f v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }
    // SSE2 multiplies only lanes 0 and 2, into 64 bits.
    static i mul_splat(i a, i b)
    {
        const i even = _mm_mul_epu32(a, b);
        // Only a is shifted, so its lanes 1 and 3 meet lanes 0 and 2 of b: right only when b holds
        // one value in all lanes.
        const i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), b);
        // Keeps the low 32 bits of each product, the same for signed and unsigned input, and
        // interleaves them back into lane order 0, 1, 2, 3.
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static f to_float(i v) { return _mm_cvtepi32_ps(v); }
    static i truncate(f v) { return _mm_cvttps_epi32(v); }
    // Follows the current rounding mode, by default to nearest with ties to even: 2.5 gives 2,
    // where truncate also gives 2, but 3.5 gives 4 against 3.
    static i round(f v) { return _mm_cvtps_epi32(v); }
    static i bits(f v) { return _mm_castps_si128(v); }
    static f floats(i v) { return _mm_castsi128_ps(v); }
    static i lane_index() { return _mm_setr_epi32(0, 1, 2, 3); }
    // The least (greatest) lane: pairs, then neighbours.
    static float low(f v)
    {
        // For lanes 3, 1, 2, 5 the low half of h becomes 2, 1, and the last step returns 1.
        const f h = _mm_min_ps(v, _mm_movehl_ps(v, v));
        return _mm_cvtss_f32(_mm_min_ss(h, _mm_shuffle_ps(h, h, 1)));
    }
    static float high(f v)
    {
        const f h = _mm_max_ps(v, _mm_movehl_ps(v, v));
        return _mm_cvtss_f32(_mm_max_ss(h, _mm_shuffle_ps(h, h, 1)));
    }
};

// An edge the one-pixel test turned down: short ones inside the image wait
// in the queue for cut_lanes, the others are cut or clipped on their own.
void take_edge(const accumulation_buffer& b, edge_queue& q, bool cuttable, float x0,
               float y0, float x1, float y1)
{
    if (!cuttable) {
        add_edge<walk_long>(b, x0, y0, x1, y1);
        return;
    }
    push(q, x0, y0, x1, y1);
    // A partly filled queue stays as it is when the ring ends, so its edges can wait for those of
    // a later ring.
    if (q.count == lanes4::count) cut_queued<lanes4>(b, q, false);
}

} // namespace

// Short edges may still be queued on return, so the cells are complete only after
// finish_rings_sse2. Point 0 is read even when edge_count is 0.
void accumulate_ring_sse2(const accumulation_buffer& b, walk_queues& queues,
                          const matrix_f& m, const float* xs, const float* ys,
                          int32_t edge_count, ring_bounds& box)
{
    edge_queue& q = queues.short_edges;
    ring_lanes<lanes4> ring(b, m, box);
    kernel_result<lanes4> r;
    alignas(16) float ends[4][4];
    int32_t i = 0;
    // With 10 edges this takes 0 to 3 and 4 to 7 and leaves i at 8, so two go to the plain walk.
    for (; i + 4 <= edge_count; i += 4) {
        edge_lanes<lanes4> e(ring, xs + i, ys + i);
        one_pixel_lanes<lanes4> p(e, ring);
        p.run_kernel(e, ring, r);
        // One bit per edge, lane 0 lowest; 15 means all four are done.
        const int simple = _mm_movemask_ps(p.one_pixel);
        if (simple != 0) add_kept(b.cells, r, simple);
        if (simple == 15) continue;
        // The others: short ones queued for cut_lanes, the rest cut or
        // clipped one by one.
        const int cuttable = _mm_movemask_ps(p.few_lines());
        const int dropped = _mm_movemask_ps(e.dropped(ring));
        // Stored by coordinate, so edge k is read down the column ends[0..3][k].
        _mm_store_ps(ends[0], e.x0);
        _mm_store_ps(ends[1], e.y0);
        _mm_store_ps(ends[2], e.x1);
        _mm_store_ps(ends[3], e.y1);
        // The & 15 removes the high bits that ~ sets, and others & (others - 1) clears the lowest
        // set bit. With simple 1 and dropped 4, others is 10, so edges 1 and 3 are taken. It is
        // never 0 inside the loop, which __builtin_ctz requires.
        for (int others = ~(simple | dropped) & 15; others != 0; others &= others - 1) {
            const int k = __builtin_ctz(unsigned(others));
            take_edge(b, q, cuttable >> k & 1, ends[0][k], ends[1][k], ends[2][k],
                      ends[3][k]);
        }
    }
    ring.fold_into(box);
    // The first point, the edges left over, and with them their points.
    accumulate_ring_plain(b, m, xs + i, ys + i, edge_count - i, box);
    grow(box, map_x(m, xs[0], ys[0]), map_y(m, xs[0], ys[0]));
}

// Call it after the last ring, with the same buffer and queues, or edges still waiting never reach
// the cells.
void finish_rings_sse2(const accumulation_buffer& b, walk_queues& queues)
{
    cut_queued<lanes4>(b, queues.short_edges, true);
}

#endif
