// Wires the filler under test to a BGRA image and builds the test set for
// it: the part of start-up that the window program and the headless report
// share.
//
// Order: a render target over the image, an agg_filler bound to it, the
// one-entry filler and name arrays ("AGG filler"), the six polygon tests
// built into the filler's path store, the suite (which takes the filler
// list), and the suite's scale of 2.0. The image must already have its
// final size: the filler binds its clip box to it once.
#ifndef APP_BENCHMARK_WIRING_H
#define APP_BENCHMARK_WIRING_H

#include <agg_rendering_buffer.h>

#include "fillers/agg/agg_render_target.h"
#include "harness/benchmark_suite.h"
#include "polygons/polygon_test_set.h"

extern const char* const agg_filler_name; // "AGG filler"

// The suite's scale, the one the test set is meant to be drawn at.
constexpr float benchmark_suite_scale = polygon_suite_scale;

// Sets target and suite. When memory runs out, suite stays null (and target
// too, if it could not be made); whatever was made on the way is released
// exactly once, and the filler list is released by whoever owns it at the
// moment of failure.
void wire_benchmark(agg::rendering_buffer& image, agg_render_target*& target,
                    benchmark_suite*& suite);

// Null when every fill of the suite's agg_filler drew, else
// agg_fill_out_of_memory: once a fill ran out of memory, that fill and every
// later one drew nothing. suite must come from wire_benchmark.
const char* benchmark_fill_error(const benchmark_suite& suite);

// Destroys the suite (tests, names, filler) and then the render target;
// either may be null. Both pointers are null afterwards.
void release_benchmark(agg_render_target*& target, benchmark_suite*& suite);

#endif
