/*
 * Joins several fillers and one set of tests into a single suite. The lineup is created first and
 * gives up its fillers and names, which move into the suite; finish_wiring then sets the scale or
 * releases the lineup.
 */
#include "app/multi_benchmark_wiring.h"

#include <utility>

#include "app/benchmark_wiring.h"
#include "harness/owned_names.h"
#include "polygons/polygon_test_set.h"

void wire_multi_benchmark(agg::rendering_buffer& image,
                          const filler_descriptor* const* descriptors, int32_t count,
                          filler_lineup*& lineup, benchmark_suite*& suite)
{
    // The null list selects the six polygon tests in the overload below.
    wire_multi_benchmark(image, descriptors, count, nullptr, 0, lineup, suite);
}

void wire_multi_benchmark(agg::rendering_buffer& image,
                          const filler_descriptor* const* descriptors, int32_t count,
                          const test_definition* list, int32_t test_count,
                          filler_lineup*& lineup, benchmark_suite*& suite)
{
    suite = nullptr;
    lineup = filler_lineup::create(bgra_image_of(image), descriptors, count);
    // Nothing has been made yet, so there is nothing to release and both pointers are null.
    if (!lineup) return;

    owned_filler_array fillers;
    owned_name_array names;
    // If this fails, suite stays null and finish_wiring deletes the lineup; the two local arrays
    // clean up whatever they hold.
    if (lineup->take_fillers(fillers, names))
        suite = list ? build_test_suite(lineup->builder(), list, test_count,
                                        std::move(fillers), std::move(names), count)
                     : build_polygon_suite(lineup->builder(), std::move(fillers),
                                           std::move(names), count);
    finish_wiring(lineup, suite);
}

void release_multi_benchmark(filler_lineup*& lineup, benchmark_suite*& suite)
{
    release_suite_then(lineup, suite);
}
