// The results overlay: one line of red vector text per started slot of the
// suite, "<filler>: <test> <average> ms", drawn over whatever the buffer
// holds.
//
// Knows no window: the application passes its window buffer, tests pass an
// in-memory one. Every drawing object lives for one call only; nothing is
// cached between frames and the suite is only read.
#ifndef APP_RESULTS_OVERLAY_H
#define APP_RESULTS_OVERLAY_H

#include "agg_rendering_buffer.h"

class benchmark_suite;

// buffer: 32-bit BGRA, row 0 on top. Text outside the buffer is clipped.
// False when memory ran out: the lines drawn so far stay.
bool draw_results_overlay(agg::rendering_buffer& buffer, const benchmark_suite& suite);

#endif
