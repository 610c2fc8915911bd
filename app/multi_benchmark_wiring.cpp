#include "app/multi_benchmark_wiring.h"

#include "app/benchmark_wiring.h"
#include "harness/owned_names.h"
#include "polygons/polygon_test_set.h"

void wire_multi_benchmark(agg::rendering_buffer& image,
                          const filler_descriptor* const* descriptors, int32_t count,
                          filler_lineup*& lineup, benchmark_suite*& suite)
{
    suite = nullptr;
    const bgra_image pixels = {image.buf(), int(image.width()), int(image.height()),
                               image.stride()};
    lineup = filler_lineup::create(pixels, descriptors, count);
    if (!lineup) return;

    filler** fillers = nullptr;
    char** names = nullptr;
    if (!lineup->take_fillers(fillers, names)) {
        release_multi_benchmark(lineup, suite);
        return;
    }
    bool taken = false;
    suite = build_polygon_suite(lineup->builder(), fillers, names, count, &taken);
    if (!suite) {
        if (!taken) release_filler_list(fillers, names, count);
        release_multi_benchmark(lineup, suite);
        return;
    }
    suite->scale = benchmark_suite_scale;
}

void release_multi_benchmark(filler_lineup*& lineup, benchmark_suite*& suite)
{
    delete suite; // handles and fillers before the targets they drew into
    suite = nullptr;
    delete lineup;
    lineup = nullptr;
}
