// The arithmetic and text of the results overlay, free of any drawing so
// that it can be checked on its own.
//
// Units: baselines in window pixels, y down; averages in milliseconds per
// run, from whole microseconds.
#ifndef APP_OVERLAY_TEXT_H
#define APP_OVERLAY_TEXT_H

#include <cstddef>
#include <cstdint>

// Distance between the baselines of two consecutive lines, in pixels.
constexpr int32_t overlay_line_step = 16;
// Left end of every baseline, in pixels.
constexpr double overlay_line_x = 5.0;
// Line buffer size, terminator included.
constexpr std::size_t overlay_line_capacity = 200;

// Baseline of line 0 when line_count lines are shown. Lines start at 15 and
// run down; when they would pass y = 479 the whole block moves up so the
// last baseline stays at 479. The 480 is fixed: it does not follow the
// window's actual height.
int32_t overlay_first_baseline(int32_t line_count);

// elapsed_us / (run_count * 1000): the product wraps as a 32-bit integer,
// the quotient is taken in double and rounded to float, which is the value
// the line prints.
float overlay_average_ms(int32_t elapsed_us, int32_t run_count);

// Writes "<filler>: <test> <average> ms" (average with six decimals) into
// line, which holds size bytes. A line that does not fit whole is refused:
// line becomes empty and the result is false, because a cut line could end
// inside the number and show a wrong average.
bool format_overlay_line(char* line, std::size_t size, const char* filler_name,
                         const char* test_name, float average_ms);

#endif
