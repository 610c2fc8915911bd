/*
 * Computes where the overlay's lines start, the average each one shows and its text, without
 * touching a pixel.
 */
#include "app/overlay_text.h"

#include <cstdio>

namespace {
// The height the line block is fitted into: the window's initial height.
constexpr int32_t overlay_block_height = 480;
constexpr int32_t overlay_top_baseline = 15;
} // namespace

// 30 lines make a block of exactly 480 and start at 15; 31 make 496 and start at -1. Both end at
// 479.
int32_t overlay_first_baseline(int32_t line_count)
{
    const int32_t block = overlay_line_step * line_count;
    if (block <= overlay_block_height) return overlay_top_baseline;
    return overlay_top_baseline + overlay_block_height - block;
}

// 2500 us over 2 runs give 2500 / 2000 = 1.25 ms.
float overlay_average_ms(int32_t elapsed_us, int32_t run_count)
{
    // Unsigned multiply: the 32-bit wrap without signed overflow.
    const int32_t divisor =
        static_cast<int32_t>(static_cast<uint32_t>(run_count) * 1000u);
    return static_cast<float>(static_cast<double>(elapsed_us) /
                              static_cast<double>(divisor));
}

bool format_overlay_line(char* line, std::size_t size, const char* filler_name,
                         const char* test_name, float average_ms)
{
    if (size == 0) return false;
    const int n = std::snprintf(line, size, "%s: %s %f ms", filler_name, test_name,
                                static_cast<double>(average_ms));
    // n leaves out the terminator, so n == size is already one byte too long.
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        line[0] = '\0';
        return false;
    }
    return true;
}
