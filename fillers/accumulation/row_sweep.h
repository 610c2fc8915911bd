// Row sweep: turns an accumulation_buffer's rows into coverage and blends a
// solid colour into the BGRA image with it, clearing the cells it reads.
//
// Along a row the running sum of the cells is the winding number integrated
// over each pixel, a, in 1/one_pixel. The rule maps it to coverage: non-zero
// min(1, |a|), even-odd the triangle wave of a with period 2 (both read a
// only through 16 bits of its fraction and sign, so a sum that wrapped still
// gives the right even-odd answer). Coverage becomes 0..255 rounded to
// nearest, and each channel becomes dst + (paint - dst) * coverage / 255,
// rounded to nearest; alpha is painted as 255.
//
// All versions give byte-identical images (integer arithmetic throughout):
// a plain one for any machine, an SSE2 one for x86-64 and an AVX2 one,
// compiled with a function-level target, for processors that have it.
#ifndef FILLERS_ACCUMULATION_ROW_SWEEP_H
#define FILLERS_ACCUMULATION_ROW_SWEEP_H

#include <cstddef>
#include <cstdint>

#include "fillers/accumulation/accumulation_buffer.h"

struct sweep_job
{
    uint32_t* cells;        // the buffer's cell (0, 0)
    ptrdiff_t cell_stride;  // [cells], >= width + accumulation_buffer::column_slack
    uint8_t* pixels;        // the image's pixel (0, 0), B, G, R, A
    ptrdiff_t pixel_stride; // [bytes]
    int32_t width;          // [pixels] of the image; cells from here on are only cleared
    int32_t row_begin, row_end;       // rows to sweep; cells outside are zero
    int32_t column_begin, column_end; // columns that may be non-zero, end <= width + 2
    bool even_odd;                    // else non-zero
    uint8_t blue, green, red;
};

void sweep_rows_plain(const sweep_job& job);

#if defined(ACCUMULATION_SSE2)
void sweep_rows_sse2(const sweep_job& job);
// Only where __builtin_cpu_supports("avx2").
void sweep_rows_avx2(const sweep_job& job);
#endif

#endif
