/*
 * Builds a kit over the image's pixels, moves the kit's filler into a new suite and lets
 * finish_wiring set the scale or undo everything.
 */
#include "app/benchmark_wiring.h"

#include <memory>

#include "fillers/agg/agg_filler_kit.h"
#include "polygons/polygon_test_set.h"

void wire_benchmark(agg::rendering_buffer& image, filler_kit*& kit,
                    benchmark_suite*& suite)
{
    // Nulled first because finish_wiring reads suite even when no kit could be made.
    suite = nullptr;
    kit = agg_filler_descriptor.create(bgra_image_of(image));
    if (kit)
        suite = build_polygon_suite(kit->builder(),
                                    std::unique_ptr<filler>(kit->take_filler()),
                                    agg_filler_descriptor.name);
    finish_wiring(kit, suite);
}

void wire_benchmark(agg::rendering_buffer& image, const filler_descriptor& descriptor,
                    const test_definition* list, int32_t test_count, filler_kit*& kit,
                    benchmark_suite*& suite)
{
    suite = nullptr;
    kit = descriptor.create(bgra_image_of(image));
    // Without a kit there is no builder to call; finish_wiring then leaves both pointers null.
    if (kit)
        suite = build_test_suite(kit->builder(), list, test_count,
                                 std::unique_ptr<filler>(kit->take_filler()), descriptor.name);
    finish_wiring(kit, suite);
}

void release_benchmark(filler_kit*& kit, benchmark_suite*& suite)
{
    release_suite_then(kit, suite);
}
