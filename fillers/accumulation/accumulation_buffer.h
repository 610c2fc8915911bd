// accumulation_buffer: the dense per-pixel cells an accumulation_filler
// adds edges into and then sweeps row by row.
//
// Cell (x, y) holds a signed area in 1/one_pixel of a square pixel, as a
// wrapping 32-bit integer: what the edges crossing pixel (x, y) cover of it,
// plus the cover carried over from the pixels to its left in that row
// (minus what they covered of themselves). The sum of a row's cells from
// column 0 to x is therefore the winding number integrated over pixel x.
// Sums are exact integers, so any summation order gives the same result.
//
// Invariant between fills: every cell is zero. The edge walk writes only
// rows [0, height) and columns [0, width + 1], and zeros into the spare
// cells; the sweep clears what it reads.
// A view only: the filler owns the memory.
#ifndef FILLERS_ACCUMULATION_ACCUMULATION_BUFFER_H
#define FILLERS_ACCUMULATION_ACCUMULATION_BUFFER_H

#include <cstddef>
#include <cstdint>

// SSE2 is part of every x86-64 processor: those paths need no run-time check.
// Defining ACCUMULATION_PLAIN_ONLY builds the plain path alone, as on any
// other machine.
#if defined(__x86_64__) && !defined(ACCUMULATION_PLAIN_ONLY)
#define ACCUMULATION_SSE2 1
#endif

struct accumulation_buffer
{
    // Units of a cell: one pixel fully covered once. A power of two so that
    // the even-odd wave is a mask; 2^15 leaves 16 bits for windings (wrapping
    // beyond 65535 turns is harmless for even-odd, whose period divides 2^32).
    static constexpr int32_t one_pixel_shift = 15;
    static constexpr int32_t one_pixel = 1 << one_pixel_shift;

    // Columns a row needs beyond the image: two written by the edge walk
    // (x = width and the carry right of it) and up to 15 read (and cleared)
    // ahead by the widest sweep; a multiple of 16 cells.
    static constexpr int32_t column_slack = 32;

    uint32_t* cells;  // cell (0, 0); cell (x, y) at cells[y * stride + x]
    ptrdiff_t stride; // [cells] from one row to the next, >= width + column_slack
    int32_t width;    // [pixels] of the image being filled
    int32_t height;   // [pixels]
    // Offset of 16 cells that are never swept (in row height): SIMD lanes
    // with nothing to add add zero there, each to a cell of its own, rather
    // than all to one cell, which would chain them through memory.
    uint32_t spare;
};

#endif
