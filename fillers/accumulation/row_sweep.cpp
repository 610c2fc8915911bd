#include "fillers/accumulation/row_sweep.h"

#include <cstring>

#include "fillers/accumulation/accumulation_buffer.h"

#if defined(ACCUMULATION_SSE2)
#include <immintrin.h>
#endif

static_assert(accumulation_buffer::one_pixel == 32768,
              "the sweeps read coverage as a saturated 16-bit fraction of 2^15");

namespace {

// Coverage 0..255 of a pixel whose integrated winding is sum. Written as the
// SIMD sweeps compute it: the rule gives v (0..2^15 for even-odd, |sum|
// with 32-bit wrap for non-zero), saturated to a signed 16-bit lane and read
// back unsigned, then scaled by 255 / 2^15 with rounding to nearest.
inline uint32_t coverage(uint32_t sum, bool even_odd)
{
    int32_t v;
    if (even_odd) {
        const int32_t u = int32_t(sum & 0xffffu) - 32768;
        v = 32768 - (u < 0 ? -u : u);
    } else {
        const uint32_t sign = 0u - (sum >> 31);
        v = int32_t((sum ^ sign) - sign);
    }
    const int32_t saturated = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
    const uint32_t lane = uint16_t(saturated);
    return (lane * 510u + 32768u) >> 16;
}

// dst + (paint - dst) * c / 255, rounded to nearest: (x + 128) * 257 / 65536
// rounds x / 255 exactly for 0 <= x <= 255 * 255.
inline uint8_t mix(uint32_t paint, uint32_t dst, uint32_t c)
{
    const uint32_t n = paint * c + dst * (255u - c) + 128u;
    return uint8_t((n + (n >> 8)) >> 8);
}

} // namespace

void sweep_rows_plain(const sweep_job& job)
{
    for (int32_t y = job.row_begin; y < job.row_end; ++y) {
        uint32_t* cells = job.cells + ptrdiff_t(y) * job.cell_stride;
        uint8_t* row = job.pixels + ptrdiff_t(y) * job.pixel_stride;
        uint32_t sum = 0;
        for (int32_t x = job.column_begin; x < job.column_end; ++x) {
            sum += cells[x];
            cells[x] = 0;
            if (x >= job.width) continue;
            const uint32_t c = coverage(sum, job.even_odd);
            if (c == 0) continue;
            uint8_t* p = row + ptrdiff_t(x) * 4;
            p[0] = mix(job.blue, p[0], c);
            p[1] = mix(job.green, p[1], c);
            p[2] = mix(job.red, p[2], c);
            p[3] = mix(255, p[3], c);
        }
    }
}

#if defined(ACCUMULATION_SSE2)

namespace {

// 16-bit lanes: paint * c + dst * (255 - c) + 128, then the exact rounding
// division by 255 of mix(): (n + (n >> 8)) >> 8 is the high half of
// n * 257 (n + n / 256 and n + floor(n / 256) have the same floor below
// every multiple of 256).
inline __m128i mix_lanes(__m128i dst, __m128i c, __m128i paint)
{
    const __m128i k255 = _mm_set1_epi16(255), k128 = _mm_set1_epi16(128);
    __m128i n = _mm_add_epi16(_mm_mullo_epi16(paint, c),
                              _mm_mullo_epi16(dst, _mm_sub_epi16(k255, c)));
    n = _mm_add_epi16(n, k128);
    return _mm_mulhi_epu16(n, _mm_set1_epi16(257));
}

// Blends 8 pixels at p with coverages c (eight 16-bit lanes, 0..255).
inline void blend8(uint8_t* p, __m128i c, __m128i paint)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c_lo = _mm_unpacklo_epi16(c, c), c_hi = _mm_unpackhi_epi16(c, c);
    const __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i r0 =
        mix_lanes(_mm_unpacklo_epi8(d0, zero), _mm_unpacklo_epi32(c_lo, c_lo), paint);
    const __m128i r1 =
        mix_lanes(_mm_unpackhi_epi8(d0, zero), _mm_unpackhi_epi32(c_lo, c_lo), paint);
    const __m128i r2 =
        mix_lanes(_mm_unpacklo_epi8(d1, zero), _mm_unpacklo_epi32(c_hi, c_hi), paint);
    const __m128i r3 =
        mix_lanes(_mm_unpackhi_epi8(d1, zero), _mm_unpackhi_epi32(c_hi, c_hi), paint);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(r0, r1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_packus_epi16(r2, r3));
}

// Running sum of four cells on top of carry (every lane the sum so far).
inline __m128i prefix4(__m128i v, __m128i carry)
{
    v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
    v = _mm_add_epi32(v, _mm_slli_si128(v, 8));
    return _mm_add_epi32(v, carry);
}

inline __m128i abs32(__m128i v)
{
    const __m128i sign = _mm_srai_epi32(v, 31);
    return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
}

template <bool even_odd> inline __m128i rule4(__m128i sum)
{
    if (even_odd) {
        const __m128i half = _mm_set1_epi32(32768);
        const __m128i u = _mm_sub_epi32(_mm_and_si128(sum, _mm_set1_epi32(0xffff)), half);
        return _mm_sub_epi32(half, abs32(u));
    }
    return abs32(sum);
}

// Coverage 0..255 in eight 16-bit lanes from two vectors of sums.
template <bool even_odd> inline __m128i coverage8(__m128i s0, __m128i s1)
{
    const __m128i k510 = _mm_set1_epi16(510);
    const __m128i v = _mm_packs_epi32(rule4<even_odd>(s0), rule4<even_odd>(s1));
    return _mm_add_epi16(_mm_mulhi_epu16(v, k510),
                         _mm_srli_epi16(_mm_mullo_epi16(v, k510), 15));
}

inline bool all_equal(__m128i a, __m128i b)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi16(a, b)) == 0xffff;
}

template <bool even_odd> void sweep_sse2(const sweep_job& job)
{
    const __m128i paint = _mm_setr_epi16(job.blue, job.green, job.red, 255, job.blue,
                                         job.green, job.red, 255);
    const uint32_t solid_word = uint32_t(job.blue) | uint32_t(job.green) << 8 |
                                uint32_t(job.red) << 16 | 0xff000000u;
    const __m128i solid = _mm_set1_epi32(int32_t(solid_word));
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
    // Cells left of column_begin are zero, so starting on a multiple of 4
    // changes nothing; reads run at most 7 cells past column_end.
    const int32_t begin = job.column_begin & ~3, end = job.column_end, width = job.width;
    uint32_t* cells = job.cells + ptrdiff_t(job.row_begin) * job.cell_stride;
    uint8_t* row = job.pixels + ptrdiff_t(job.row_begin) * job.pixel_stride;
    for (int32_t y = job.row_begin; y < job.row_end;
         ++y, cells += job.cell_stride, row += job.pixel_stride) {
        __m128i carry = zero;
        // Coverage where no edge is: the rule applied to the carry, and
        // whether it is 0 or 255; recomputed after every block with edges.
        __m128i flat = zero;
        bool flat_known = true, flat_empty = true, flat_solid = false;
        for (int32_t x = begin; x < end; x += 8) {
            __m128i* at = reinterpret_cast<__m128i*>(cells + x);
            const __m128i a0 = _mm_loadu_si128(at), a1 = _mm_loadu_si128(at + 1);
            __m128i c;
            bool solid_block;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(a0, a1), zero)) ==
                0xffff) {
                if (!flat_known) {
                    flat = coverage8<even_odd>(carry, carry);
                    flat_empty = all_equal(flat, zero);
                    flat_solid = all_equal(flat, k255);
                    flat_known = true;
                }
                if (flat_empty) continue;
                c = flat;
                solid_block = flat_solid;
            } else {
                const __m128i s0 = prefix4(a0, carry);
                const __m128i s1 = prefix4(a1, _mm_shuffle_epi32(s0, 0xff));
                carry = _mm_shuffle_epi32(s1, 0xff);
                flat_known = false;
                _mm_storeu_si128(at, zero);
                _mm_storeu_si128(at + 1, zero);
                c = coverage8<even_odd>(s0, s1);
                if (all_equal(c, zero)) continue;
                solid_block = all_equal(c, k255);
            }
            const int32_t left = width - x;
            if (left <= 0) continue;
            uint8_t* p = row + ptrdiff_t(x) * 4;
            if (left >= 8) {
                if (solid_block) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), solid);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), solid);
                } else {
                    blend8(p, c, paint);
                }
            } else {
                // The row's last pixels: blend a copy, never touch bytes past the row.
                alignas(16) uint8_t tail[32] = {};
                std::memcpy(tail, p, size_t(left) * 4);
                blend8(tail, c, paint);
                std::memcpy(p, tail, size_t(left) * 4);
            }
        }
    }
}

} // namespace

void sweep_rows_sse2(const sweep_job& job)
{
    if (job.even_odd)
        sweep_sse2<true>(job);
    else
        sweep_sse2<false>(job);
}

#endif

#if defined(ACCUMULATION_SSE2)

// The SSE2 sweep sixteen pixels at a time. Every helper carries the target
// so that it inlines into the AVX2 function and nowhere else.
#define ACCUMULATION_AVX2 __attribute__((target("avx2")))

namespace {

// The paint and mix's constants, made once a sweep and passed down.
struct blend_lanes
{
    __m256i paint, k255, k128, k257;
};

ACCUMULATION_AVX2 inline blend_lanes make_blend_lanes(const sweep_job& job)
{
    blend_lanes k;
    k.paint = _mm256_setr_epi16(job.blue, job.green, job.red, 255, job.blue, job.green,
                                job.red, 255, job.blue, job.green, job.red, 255, job.blue,
                                job.green, job.red, 255);
    k.k255 = _mm256_set1_epi16(255);
    k.k128 = _mm256_set1_epi16(128);
    k.k257 = _mm256_set1_epi16(257);
    // Opaque to GCC, which would otherwise rebuild each from an immediate
    // (three instructions) every row it blends rather than keep a register.
    asm("" : "+x"(k.k255), "+x"(k.k128), "+x"(k.k257));
    return k;
}

ACCUMULATION_AVX2 inline __m256i mix_lanes_avx2(__m256i dst, __m256i c, const blend_lanes& k)
{
    __m256i n = _mm256_add_epi16(_mm256_mullo_epi16(k.paint, c),
                                 _mm256_mullo_epi16(dst, _mm256_sub_epi16(k.k255, c)));
    n = _mm256_add_epi16(n, k.k128);
    return _mm256_mulhi_epu16(n, k.k257);
}

// Blends 16 pixels at p with coverages c (sixteen 16-bit lanes, 0..255).
// Unpacking works within 128-bit halves, so each half of a pixel vector
// (4 pixels) is paired with its own quarter of the coverages.
ACCUMULATION_AVX2 inline void blend16(uint8_t* p, __m256i c, const blend_lanes& paint)
{
    const __m256i zero = _mm256_setzero_si256();
    // Quarters 0, 2 | 1, 3: pixels 0-3 and 8-11 in the low half, 4-7 and 12-15 in the
    // high.
    const __m256i q = _mm256_permute4x64_epi64(c, _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i c0 = _mm256_unpacklo_epi16(q, q), c1 = _mm256_unpackhi_epi16(q, q);
    __m256i* at = reinterpret_cast<__m256i*>(p);
    const __m256i d0 = _mm256_loadu_si256(at), d1 = _mm256_loadu_si256(at + 1);
    const __m256i r0 = mix_lanes_avx2(_mm256_unpacklo_epi8(d0, zero),
                                      _mm256_unpacklo_epi32(c0, c0), paint);
    const __m256i r1 = mix_lanes_avx2(_mm256_unpackhi_epi8(d0, zero),
                                      _mm256_unpackhi_epi32(c0, c0), paint);
    const __m256i r2 = mix_lanes_avx2(_mm256_unpacklo_epi8(d1, zero),
                                      _mm256_unpacklo_epi32(c1, c1), paint);
    const __m256i r3 = mix_lanes_avx2(_mm256_unpackhi_epi8(d1, zero),
                                      _mm256_unpackhi_epi32(c1, c1), paint);
    _mm256_storeu_si256(at, _mm256_packus_epi16(r0, r1));
    _mm256_storeu_si256(at + 1, _mm256_packus_epi16(r2, r3));
}

// Running sum of eight cells on top of carry: within each half, then the
// low half's total into the high half.
ACCUMULATION_AVX2 inline __m256i prefix8(__m256i v, __m256i carry)
{
    v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
    v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
    const __m256i low_total = _mm256_shuffle_epi32(v, 0xff);
    v = _mm256_add_epi32(v, _mm256_permute2x128_si256(low_total, low_total, 0x08));
    return _mm256_add_epi32(v, carry);
}

ACCUMULATION_AVX2 inline __m256i last_of(__m256i v)
{
    return _mm256_permutevar8x32_epi32(v, _mm256_set1_epi32(7));
}

ACCUMULATION_AVX2 inline __m256i abs32_avx2(__m256i v)
{
    const __m256i sign = _mm256_srai_epi32(v, 31);
    return _mm256_sub_epi32(_mm256_xor_si256(v, sign), sign);
}

template <bool even_odd> ACCUMULATION_AVX2 inline __m256i rule8(__m256i sum)
{
    if (even_odd) {
        const __m256i half = _mm256_set1_epi32(32768);
        const __m256i u =
            _mm256_sub_epi32(_mm256_and_si256(sum, _mm256_set1_epi32(0xffff)), half);
        return _mm256_sub_epi32(half, abs32_avx2(u));
    }
    // |sum| as unsigned, so that -2^31 (whose absolute value wraps) is
    // held to 32767 like every other winding of a full pixel or more.
    return _mm256_min_epu32(abs32_avx2(sum), _mm256_set1_epi32(32767));
}

// Coverage 0..255 in sixteen 16-bit lanes, in pixel order. The rule's
// values, saturated to 16 bits, are 0..32767 (the even-odd 2^15 becomes
// 32767 as in coverage()), so (v * 510 + 32768) >> 16 is
// (v * 255 + 16384) >> 15, the rounding high product of v and 255.
template <bool even_odd>
ACCUMULATION_AVX2 inline __m256i coverage16(__m256i s0, __m256i s1)
{
    const __m256i v = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(rule8<even_odd>(s0), rule8<even_odd>(s1)),
        _MM_SHUFFLE(3, 1, 2, 0));
    return _mm256_mulhrs_epi16(v, _mm256_set1_epi16(255));
}

ACCUMULATION_AVX2 inline bool all_equal_avx2(__m256i a, __m256i b)
{
    return _mm256_movemask_epi8(_mm256_cmpeq_epi16(a, b)) == -1;
}

// Blends 8 pixels at p with coverages c (eight 16-bit lanes, 0..255), four
// pixels to each widened half.
ACCUMULATION_AVX2 inline void blend8_avx2(uint8_t* p, __m128i c, const blend_lanes& paint)
{
    const __m128i c03 = _mm_unpacklo_epi16(c, c), c47 = _mm_unpackhi_epi16(c, c);
    const __m256i w0 =
        _mm256_set_m128i(_mm_unpackhi_epi32(c03, c03), _mm_unpacklo_epi32(c03, c03));
    const __m256i w1 =
        _mm256_set_m128i(_mm_unpackhi_epi32(c47, c47), _mm_unpacklo_epi32(c47, c47));
    const __m128i* at = reinterpret_cast<const __m128i*>(p);
    const __m256i r0 = mix_lanes_avx2(_mm256_cvtepu8_epi16(_mm_loadu_si128(at)), w0, paint);
    const __m256i r1 =
        mix_lanes_avx2(_mm256_cvtepu8_epi16(_mm_loadu_si128(at + 1)), w1, paint);
    // packus interleaves the halves: pixels 0-1, 4-5, 2-3, 6-7 before the permute.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(r0, r1),
                                                 _MM_SHUFFLE(3, 1, 2, 0)));
}

// The sweep for a box at most eight columns wide (a small glyph): one
// block of eight cells per row from column_begin, unaligned, in place of
// two aligned blocks of eight the wide loop would take for most such boxes.
template <bool even_odd>
ACCUMULATION_AVX2 void sweep_narrow_avx2(const sweep_job& job, const blend_lanes& paint)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m128i k255 = _mm256_castsi256_si128(paint.k255), zero_c = _mm_setzero_si128();
    const int32_t x = job.column_begin, left = job.width - x;
    if (left <= 0) {
        for (int32_t y = job.row_begin; y < job.row_end; ++y)
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(job.cells + ptrdiff_t(y) * job.cell_stride + x),
                zero);
        return;
    }
    // In locals: the stores through cells and row could alias job.
    const ptrdiff_t cell_stride = job.cell_stride, pixel_stride = job.pixel_stride;
    uint32_t* cells = job.cells + ptrdiff_t(job.row_begin) * cell_stride + x;
    uint8_t* row = job.pixels + ptrdiff_t(job.row_begin) * pixel_stride + ptrdiff_t(x) * 4;
    for (int32_t y = job.row_begin, end = job.row_end; y < end;
         ++y, cells += cell_stride, row += pixel_stride) {
        __m256i* at = reinterpret_cast<__m256i*>(cells);
        const __m256i a = _mm256_loadu_si256(at);
        if (_mm256_testz_si256(a, a)) continue;
        _mm256_storeu_si256(at, zero);
        const __m256i s = prefix8(a, zero);
        const __m256i v = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(rule8<even_odd>(s), zero), _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i c = _mm_mulhrs_epi16(_mm256_castsi256_si128(v), k255);
        const __m128i none = _mm_cmpeq_epi16(c, zero_c);
        if (_mm_movemask_epi8(none) == 0xffff) continue;
        if (left >= 8) {
            // No test for a solid row, which the blend paints exactly as
            // well: eight covered pixels in a row are rare in so narrow a box.
            blend8_avx2(row, c, paint);
        } else {
            // The row's last pixels: blend a copy, never touch bytes past the row.
            alignas(32) uint8_t tail[32] = {};
            std::memcpy(tail, row, size_t(left) * 4);
            blend8_avx2(tail, c, paint);
            std::memcpy(row, tail, size_t(left) * 4);
        }
    }
}

template <bool even_odd> ACCUMULATION_AVX2 void sweep_avx2(const sweep_job& job)
{
    const blend_lanes paint = make_blend_lanes(job);
    const uint32_t solid_word = uint32_t(job.blue) | uint32_t(job.green) << 8 |
                                uint32_t(job.red) << 16 | 0xff000000u;
    const __m256i solid = _mm256_set1_epi32(int32_t(solid_word));
    if (job.column_end - job.column_begin <= 8) {
        sweep_narrow_avx2<even_odd>(job, paint);
        return;
    }
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
    // Blocks start at column_begin, unaligned: a box 9 to 16 cells wide is
    // then one block a row, not two. Reads run at most 15 cells past
    // column_end.
    const int32_t begin = job.column_begin, end = job.column_end, width = job.width;
    uint32_t* cells = job.cells + ptrdiff_t(job.row_begin) * job.cell_stride;
    uint8_t* row = job.pixels + ptrdiff_t(job.row_begin) * job.pixel_stride;
    for (int32_t y = job.row_begin; y < job.row_end;
         ++y, cells += job.cell_stride, row += job.pixel_stride) {
        __m256i carry = zero;
        __m256i flat = zero;
        bool flat_known = true, flat_empty = true, flat_solid = false;
        // The next row's pixels and cells, a cache line per block, asked
        // of memory while this row is swept (the last row asks for itself).
        const bool more = y + 1 < job.row_end;
        const uint8_t* next_pixels = more ? row + job.pixel_stride : row;
        const uint32_t* next_cells = more ? cells + job.cell_stride : cells;
        for (int32_t x = begin; x < end; x += 16) {
            const int32_t in_row = x < width ? x : width - 1;
            _mm_prefetch(
                reinterpret_cast<const char*>(next_pixels + ptrdiff_t(in_row) * 4),
                _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(next_cells + x), _MM_HINT_T0);
            __m256i* at = reinterpret_cast<__m256i*>(cells + x);
            const __m256i a0 = _mm256_loadu_si256(at), a1 = _mm256_loadu_si256(at + 1);
            __m256i c;
            bool solid_block;
            const __m256i any = _mm256_or_si256(a0, a1);
            if (_mm256_testz_si256(any, any)) {
                if (!flat_known) {
                    flat = coverage16<even_odd>(carry, carry);
                    flat_empty = all_equal_avx2(flat, zero);
                    flat_solid = all_equal_avx2(flat, k255);
                    flat_known = true;
                }
                if (flat_empty) continue;
                c = flat;
                solid_block = flat_solid;
            } else {
                const __m256i s0 = prefix8(a0, carry);
                const __m256i s1 = prefix8(a1, last_of(s0));
                carry = last_of(s1);
                flat_known = false;
                _mm256_storeu_si256(at, zero);
                _mm256_storeu_si256(at + 1, zero);
                c = coverage16<even_odd>(s0, s1);
                if (all_equal_avx2(c, zero)) continue;
                solid_block = all_equal_avx2(c, k255);
            }
            const int32_t left = width - x;
            if (left <= 0) continue;
            uint8_t* p = row + ptrdiff_t(x) * 4;
            if (left >= 16) {
                if (solid_block) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), solid);
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), solid);
                } else {
                    blend16(p, c, paint);
                }
            } else {
                // The row's last pixels: blend a copy, never touch bytes past the row.
                alignas(32) uint8_t tail[64] = {};
                std::memcpy(tail, p, size_t(left) * 4);
                blend16(tail, c, paint);
                std::memcpy(p, tail, size_t(left) * 4);
            }
        }
    }
}

} // namespace

void sweep_rows_avx2(const sweep_job& job)
{
    if (job.even_odd)
        sweep_avx2<true>(job);
    else
        sweep_avx2<false>(job);
}

#endif
