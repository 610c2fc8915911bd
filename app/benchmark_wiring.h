// Wires the filler under test to a BGRA image and builds the test set for
// it: the part of start-up that the window program and the headless report
// share.
//
// Order: the AGG filler's kit over the image, made by agg_filler_descriptor's
// factory as for any filler chosen by key (a render target over the pixels,
// an agg_filler bound to it, a builder into the filler's path store); the
// six polygon tests built through the kit's builder; the suite, which takes
// the filler under the descriptor's name; and the suite's scale of 2.0. The
// image must already have its final size: the filler binds its clip box to
// it once.
#ifndef APP_BENCHMARK_WIRING_H
#define APP_BENCHMARK_WIRING_H

#include <agg_rendering_buffer.h>

#include "harness/benchmark_suite.h"
#include "harness/filler_kit.h"
#include "polygons/polygon_test_set.h"

// The suite's scale, the one the test set is meant to be drawn at.
constexpr float benchmark_suite_scale = polygon_suite_scale;

// The pixels of image as a kit sees them.
inline bgra_image bgra_image_of(agg::rendering_buffer& image)
{
    return {image.buf(), int(image.width()), int(image.height()), image.stride()};
}

// Sets kit and suite: run the suite with kit->target(), and ask
// kit->fill_error() whether its fills drew. When memory runs out both stay
// null, and whatever was made on the way is released exactly once.
void wire_benchmark(agg::rendering_buffer& image, filler_kit*& kit,
                    benchmark_suite*& suite);

// The same for the filler of descriptor and the test_count tests of list
// (build_test_suite), as the window wires a filler and tests chosen on its
// command line.
void wire_benchmark(agg::rendering_buffer& image, const filler_descriptor& descriptor,
                    const test_definition* list, int32_t test_count, filler_kit*& kit,
                    benchmark_suite*& suite);

// The target the suite runs into: kit's, or null without a kit.
inline render_target* benchmark_target(filler_kit* kit)
{
    return kit ? &kit->target() : nullptr;
}

// Destroys the suite (tests, names, filler) and then the kit with the target
// the filler drew into; either may be null. Both pointers are null
// afterwards.
void release_benchmark(filler_kit*& kit, benchmark_suite*& suite);

// The release order of every wiring: the suite with its tests and fillers,
// then targets_owner (a kit or a lineup), which holds the targets the
// fillers draw into. Either may be null; both are null afterwards.
template <class owner_type>
void release_suite_then(owner_type*& targets_owner, benchmark_suite*& suite)
{
    delete suite;
    suite = nullptr;
    delete targets_owner;
    targets_owner = nullptr;
}

// The end of every wiring: a built suite gets benchmark_suite_scale; without
// one, whatever was made is released as release_suite_then releases it.
template <class owner_type>
void finish_wiring(owner_type*& targets_owner, benchmark_suite*& suite)
{
    if (suite)
        suite->scale = benchmark_suite_scale;
    else
        release_suite_then(targets_owner, suite);
}

#endif
