// One step of the benchmark exactly as a window frame performs it, minus the
// window: the part of a frame that the window program and the headless
// report share.
#ifndef APP_BENCHMARK_STEP_H
#define APP_BENCHMARK_STEP_H

#include <agg_rendering_buffer.h>

#include "harness/benchmark_suite.h"
#include "harness/interfaces.h"

// Clears image (BGRA, 4 bytes per pixel) to opaque white, then, when there is
// a suite, runs one of its steps into target. The clear lies outside the
// suite's timed region. target may be null only when suite is.
void run_benchmark_step(agg::rendering_buffer& image, benchmark_suite* suite,
                        render_target* target);

#endif
