// A run of a ring's mapped points inside one pixel, for crossing_pixels:
// the points as the strand keeps them and the fan of triangles its chord
// and its cells are judged by. Four points at a time on SSE2; on AVX2
// eight at a time first, summed as two fours in turn, so that every path
// gives the same sums (and the same pixels).
//
// Everything here has internal linkage and nothing from the standard
// library is called (edge_walk_scalar.h says why): edge_walk_avx2.cpp
// compiles it with AVX2 enabled.
#ifndef FILLERS_ACCUMULATION_PIXEL_RUN_H
#define FILLERS_ACCUMULATION_PIXEL_RUN_H

#include <cstdint>

#include "fillers/accumulation/accumulation_buffer.h"
#include "fillers/accumulation/edge_walk.h"
#include "harness/geometry.h"

#if defined(ACCUMULATION_SSE2)
#include <immintrin.h>
#endif

// The run's pixel and its strand so far, and what the run adds.
struct pixel_run
{
    const float* xs;       // the ring's mapped points
    const float* ys;
    int32_t end;           // its last point's index
    float left, top;       // the pixel's top left corner [pixels]
    float first_x, first_y; // the strand's first point, in the pixel
    double* out;           // where the next point goes (x, y), advanced
    float fan;             // twice the fan's triangles [pixels], added to
    float turned;          // the same, signed
};

// The entries where AVX2 is there (edge_walk_avx2.cpp): pixel_run_points<true>
// and map_ring<true>.
int32_t pixel_run_points_avx2(pixel_run& run, int32_t i);
void map_ring_avx2(const matrix_f& m, const float* xs, const float* ys, int32_t count,
                   float* mx, float* my, ring_bounds& box);

namespace {

// Maps count points through m as the edge walk maps them (a multiply and
// an add each, in its order, no fused multiply-add) into mx, my, and grows
// box by them as the walk grows it. Four at a time on SSE2, eight on AVX2:
// the same values.
template <bool wide>
inline void map_ring(const matrix_f& m, const float* xs, const float* ys, int32_t count,
                     float* mx, float* my, ring_bounds& box)
{
    const float sx = m.sx, shx = m.shx, tx = m.tx, shy = m.shy, sy = m.sy, ty = m.ty;
    float x_min = box.x_min, y_min = box.y_min, x_max = box.x_max, y_max = box.y_max;
    int32_t k = 0;
#if defined(ACCUMULATION_SSE2)
    __m128 low_x = _mm_set1_ps(x_min), low_y = _mm_set1_ps(y_min);
    __m128 high_x = _mm_set1_ps(x_max), high_y = _mm_set1_ps(y_max);
#if defined(__AVX2__)
    if (wide) {
        const __m256 m_sx = _mm256_set1_ps(sx), m_shx = _mm256_set1_ps(shx);
        const __m256 m_tx = _mm256_set1_ps(tx), m_shy = _mm256_set1_ps(shy);
        const __m256 m_sy = _mm256_set1_ps(sy), m_ty = _mm256_set1_ps(ty);
        __m256 low_x8 = _mm256_set1_ps(x_min), low_y8 = _mm256_set1_ps(y_min);
        __m256 high_x8 = _mm256_set1_ps(x_max), high_y8 = _mm256_set1_ps(y_max);
        for (; k + 8 <= count; k += 8) {
            const __m256 in_x = _mm256_loadu_ps(xs + k), in_y = _mm256_loadu_ps(ys + k);
            const __m256 out_x = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(m_sx, in_x), _mm256_mul_ps(m_shx, in_y)), m_tx);
            const __m256 out_y = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(m_shy, in_x), _mm256_mul_ps(m_sy, in_y)), m_ty);
            _mm256_storeu_ps(mx + k, out_x);
            _mm256_storeu_ps(my + k, out_y);
            low_x8 = _mm256_min_ps(low_x8, out_x);
            low_y8 = _mm256_min_ps(low_y8, out_y);
            high_x8 = _mm256_max_ps(high_x8, out_x);
            high_y8 = _mm256_max_ps(high_y8, out_y);
        }
        low_x = _mm_min_ps(_mm256_castps256_ps128(low_x8), _mm256_extractf128_ps(low_x8, 1));
        low_y = _mm_min_ps(_mm256_castps256_ps128(low_y8), _mm256_extractf128_ps(low_y8, 1));
        high_x = _mm_max_ps(_mm256_castps256_ps128(high_x8), _mm256_extractf128_ps(high_x8, 1));
        high_y = _mm_max_ps(_mm256_castps256_ps128(high_y8), _mm256_extractf128_ps(high_y8, 1));
    }
#endif
    const __m128 m_sx = _mm_set1_ps(sx), m_shx = _mm_set1_ps(shx), m_tx = _mm_set1_ps(tx);
    const __m128 m_shy = _mm_set1_ps(shy), m_sy = _mm_set1_ps(sy), m_ty = _mm_set1_ps(ty);
    for (; k + 4 <= count; k += 4) {
        const __m128 in_x = _mm_loadu_ps(xs + k), in_y = _mm_loadu_ps(ys + k);
        const __m128 out_x =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(m_sx, in_x), _mm_mul_ps(m_shx, in_y)), m_tx);
        const __m128 out_y =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(m_shy, in_x), _mm_mul_ps(m_sy, in_y)), m_ty);
        _mm_storeu_ps(mx + k, out_x);
        _mm_storeu_ps(my + k, out_y);
        low_x = _mm_min_ps(low_x, out_x);
        low_y = _mm_min_ps(low_y, out_y);
        high_x = _mm_max_ps(high_x, out_x);
        high_y = _mm_max_ps(high_y, out_y);
    }
    float lanes[4][4];
    _mm_storeu_ps(lanes[0], low_x);
    _mm_storeu_ps(lanes[1], low_y);
    _mm_storeu_ps(lanes[2], high_x);
    _mm_storeu_ps(lanes[3], high_y);
    for (int32_t j = 0; j < 4; ++j) {
        x_min = lanes[0][j] < x_min ? lanes[0][j] : x_min;
        y_min = lanes[1][j] < y_min ? lanes[1][j] : y_min;
        x_max = lanes[2][j] > x_max ? lanes[2][j] : x_max;
        y_max = lanes[3][j] > y_max ? lanes[3][j] : y_max;
    }
#endif
    for (; k < count; ++k) {
        const float x = (sx * xs[k] + shx * ys[k]) + tx;
        const float y = (shy * xs[k] + sy * ys[k]) + ty;
        mx[k] = x;
        my[k] = y;
        x_min = x < x_min ? x : x_min;
        y_min = y < y_min ? y : y_min;
        x_max = x > x_max ? x : x_max;
        y_max = y > y_max ? y : y_max;
    }
    box = {x_min, y_min, x_max, y_max};
}

// From point i + 1 on, while a point lies in the pixel (x in [left, left +
// 1), y likewise) and i < end: writes it in the pixel's coordinates, exact
// in float, and adds twice the triangle it makes with the point before and
// the strand's first point. Returns the last point taken (i when none).
// Room for end - i more points at out.
template <bool wide>
inline int32_t pixel_run_points(pixel_run& run, int32_t i)
{
    const float* const mx = run.xs;
    const float* const my = run.ys;
    const int32_t end = run.end;
    const float cell_left = run.left, cell_top = run.top;
    const float first_x = run.first_x, first_y = run.first_y;
    double* out = run.out;
    float fan = 0, turned = 0;
    bool left_pixel = false;
#if defined(ACCUMULATION_SSE2)
    // Each point's predecessor is the point before it in the ring.
    if (i + 4 <= end) {
        const __m128 left4 = _mm_set1_ps(cell_left), top4 = _mm_set1_ps(cell_top);
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
        const __m128 fx = _mm_set1_ps(first_x), fy = _mm_set1_ps(first_y);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 fan4 = _mm_setzero_ps(), turned4 = _mm_setzero_ps();
        // The lanes of a batch that stay: those before the k-th.
        auto first_lanes = [](int k) {
            return _mm_castsi128_ps(_mm_cmplt_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(k)));
        };
#if defined(__AVX2__)
        if (wide) {
            const __m256 left8 = _mm256_set1_ps(cell_left), top8 = _mm256_set1_ps(cell_top);
            const __m256 zero8 = _mm256_setzero_ps(), one8 = _mm256_set1_ps(1.0f);
            const __m256 fx8 = _mm256_set1_ps(first_x), fy8 = _mm256_set1_ps(first_y);
            for (; i + 8 <= end; i += 8) {
                const __m256 u = _mm256_sub_ps(_mm256_loadu_ps(mx + i + 1), left8);
                const __m256 v = _mm256_sub_ps(_mm256_loadu_ps(my + i + 1), top8);
                const __m256 pu = _mm256_sub_ps(_mm256_loadu_ps(mx + i), left8);
                const __m256 pv = _mm256_sub_ps(_mm256_loadu_ps(my + i), top8);
                const __m256 inside = _mm256_and_ps(
                    _mm256_and_ps(_mm256_cmp_ps(u, zero8, _CMP_GE_OS),
                                  _mm256_cmp_ps(u, one8, _CMP_LT_OS)),
                    _mm256_and_ps(_mm256_cmp_ps(v, zero8, _CMP_GE_OS),
                                  _mm256_cmp_ps(v, one8, _CMP_LT_OS)));
                const int inside_lanes = _mm256_movemask_ps(inside);
                const __m256 turn =
                    _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(pu, fx8), _mm256_sub_ps(v, fy8)),
                                  _mm256_mul_ps(_mm256_sub_ps(pv, fy8), _mm256_sub_ps(u, fx8)));
                // All eight written (there is room), as x, y pairs.
                for (int half = 0; half < 2; ++half) {
                    const __m128 hu = half == 0 ? _mm256_castps256_ps128(u)
                                                : _mm256_extractf128_ps(u, 1);
                    const __m128 hv = half == 0 ? _mm256_castps256_ps128(v)
                                                : _mm256_extractf128_ps(v, 1);
                    const __m256d x = _mm256_cvtps_pd(hu), y = _mm256_cvtps_pd(hv);
                    const __m256d even = _mm256_unpacklo_pd(x, y), odd = _mm256_unpackhi_pd(x, y);
                    _mm256_storeu_pd(out + 8 * half, _mm256_permute2f128_pd(even, odd, 0x20));
                    _mm256_storeu_pd(out + 8 * half + 4, _mm256_permute2f128_pd(even, odd, 0x31));
                }
                const __m128 turn_low = _mm256_castps256_ps128(turn);
                const __m128 turn_high = _mm256_extractf128_ps(turn, 1);
                if (inside_lanes == 255) {
                    fan4 = _mm_add_ps(fan4, _mm_and_ps(turn_low, magnitude));
                    turned4 = _mm_add_ps(turned4, turn_low);
                    fan4 = _mm_add_ps(fan4, _mm_and_ps(turn_high, magnitude));
                    turned4 = _mm_add_ps(turned4, turn_high);
                    out += 16;
                    continue;
                }
                // The run leaves in this batch: its first k points stay,
                // summed as the four-point batches would sum them.
                const int k = __builtin_ctz(~inside_lanes);
                const __m128 kept_low = first_lanes(k), kept_high = first_lanes(k - 4);
                fan4 = _mm_add_ps(fan4, _mm_and_ps(_mm_and_ps(turn_low, magnitude), kept_low));
                turned4 = _mm_add_ps(turned4, _mm_and_ps(turn_low, kept_low));
                if (k > 4) {
                    fan4 = _mm_add_ps(fan4,
                                      _mm_and_ps(_mm_and_ps(turn_high, magnitude), kept_high));
                    turned4 = _mm_add_ps(turned4, _mm_and_ps(turn_high, kept_high));
                }
                out += 2 * k;
                i += k;
                left_pixel = true;
                break;
            }
        }
#endif
        for (; !left_pixel && i + 4 <= end; i += 4) {
            const __m128 u = _mm_sub_ps(_mm_loadu_ps(mx + i + 1), left4);
            const __m128 v = _mm_sub_ps(_mm_loadu_ps(my + i + 1), top4);
            const __m128 pu = _mm_sub_ps(_mm_loadu_ps(mx + i), left4);
            const __m128 pv = _mm_sub_ps(_mm_loadu_ps(my + i), top4);
            const __m128 inside =
                _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(u, zero), _mm_cmplt_ps(u, one)),
                           _mm_and_ps(_mm_cmpge_ps(v, zero), _mm_cmplt_ps(v, one)));
            const int inside_lanes = _mm_movemask_ps(inside);
            const __m128 turn = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(pu, fx), _mm_sub_ps(v, fy)),
                                           _mm_mul_ps(_mm_sub_ps(pv, fy), _mm_sub_ps(u, fx)));
            const __m128 cross = _mm_and_ps(turn, magnitude);
            // All four written (there is room); the points up to the first
            // outside the pixel kept.
            const __m128d x01 = _mm_cvtps_pd(u), x23 = _mm_cvtps_pd(_mm_movehl_ps(u, u));
            const __m128d y01 = _mm_cvtps_pd(v), y23 = _mm_cvtps_pd(_mm_movehl_ps(v, v));
            _mm_storeu_pd(out, _mm_unpacklo_pd(x01, y01));
            _mm_storeu_pd(out + 2, _mm_unpackhi_pd(x01, y01));
            _mm_storeu_pd(out + 4, _mm_unpacklo_pd(x23, y23));
            _mm_storeu_pd(out + 6, _mm_unpackhi_pd(x23, y23));
            if (inside_lanes == 15) {
                fan4 = _mm_add_ps(fan4, cross);
                turned4 = _mm_add_ps(turned4, turn);
                out += 8;
                continue;
            }
            // The run leaves in this batch: its first k points stay.
            const int k = __builtin_ctz(~inside_lanes);
            const __m128 kept = first_lanes(k);
            fan4 = _mm_add_ps(fan4, _mm_and_ps(cross, kept));
            turned4 = _mm_add_ps(turned4, _mm_and_ps(turn, kept));
            out += 2 * k;
            i += k;
            left_pixel = true;
            break;
        }
        float lanes[4];
        _mm_storeu_ps(lanes, fan4);
        fan = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        _mm_storeu_ps(lanes, turned4);
        turned = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
#endif
    for (; !left_pixel && i < end; ++i) {
        const float u = mx[i + 1] - cell_left, v = my[i + 1] - cell_top;
        if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) break;
        const float pu = mx[i] - cell_left, pv = my[i] - cell_top;
        const float turn = (pu - first_x) * (v - first_y) - (pv - first_y) * (u - first_x);
        fan += __builtin_fabsf(turn);
        turned += turn;
        out[0] = u;
        out[1] = v;
        out += 2;
    }
    run.out = out;
    run.fan = fan;
    run.turned = turned;
    return i;
}

} // namespace

#endif
