// Wires several fillers to one BGRA image and builds the test set for all
// of them in one suite: the report's wiring when it runs more than AGG.
//
// Order: a filler_lineup over the image (each filler's target, filler and
// builder, behind the composite builder and target), the six polygon tests
// built once through the composite builder, the suite (which takes the
// adapters and the fillers' display names, in the order given), and the
// suite's scale of 2.0, as wire_benchmark sets it. Slots run filler by
// filler. Every filler draws into the same pixels; clearing them between
// runs stays the caller's business.
#ifndef APP_MULTI_BENCHMARK_WIRING_H
#define APP_MULTI_BENCHMARK_WIRING_H

#include <agg_rendering_buffer.h>

#include "fillers/multi/filler_lineup.h"
#include "harness/benchmark_suite.h"
#include "polygons/test_definition.h"

// Sets lineup and suite; run the suite with lineup->target(). When memory
// runs out or a library cannot start, both stay null and whatever was made
// is released exactly once.
void wire_multi_benchmark(agg::rendering_buffer& image,
                          const filler_descriptor* const* descriptors, int32_t count,
                          filler_lineup*& lineup, benchmark_suite*& suite);

// The same with the test_count tests of list (build_test_suite) in place of
// the six polygon tests; list null means those six.
void wire_multi_benchmark(agg::rendering_buffer& image,
                          const filler_descriptor* const* descriptors, int32_t count,
                          const test_definition* list, int32_t test_count,
                          filler_lineup*& lineup, benchmark_suite*& suite);

// Destroys the suite (tests, names, fillers), then the lineup; either may be
// null. Both pointers are null afterwards.
void release_multi_benchmark(filler_lineup*& lineup, benchmark_suite*& suite);

#endif
