#include "app/benchmark_wiring.h"

#include <new>

#include "fillers/agg/agg_filler.h"
#include "fillers/agg/agg_filler_kit.h"
#include "fillers/agg/agg_shape_builder.h"
#include "harness/owned_names.h"
#include "polygons/polygon_test_set.h"

const char* const agg_filler_name = "AGG filler";

void wire_benchmark(agg::rendering_buffer& image, agg_render_target*& target,
                    benchmark_suite*& suite)
{
    suite = nullptr;
    target = new (std::nothrow) agg_render_target(&image);
    if (!target) return;

    filler** fillers = new (std::nothrow) filler*[1];
    if (fillers) fillers[0] = nullptr;
    agg_filler* agg = fillers ? new (std::nothrow) agg_filler(*target) : nullptr;
    if (fillers) fillers[0] = agg;
    char** names = new (std::nothrow) char*[1];
    if (names) names[0] = copy_c_string(agg_filler_name);
    if (!agg || !names || !names[0]) {
        release_filler_list(fillers, names, 1);
        return;
    }

    agg_shape_builder builder(&agg->store());
    bool fillers_taken = false;
    suite = build_polygon_suite(builder, fillers, names, 1, &fillers_taken);
    if (!suite) {
        if (!fillers_taken) release_filler_list(fillers, names, 1);
        return;
    }
    suite->scale = benchmark_suite_scale;
}

const char* benchmark_fill_error(const benchmark_suite& suite)
{
    const agg_filler* agg = static_cast<const agg_filler*>(suite.fillers[0]);
    return agg->fill_failed() ? agg_fill_out_of_memory : nullptr;
}

void release_benchmark(agg_render_target*& target, benchmark_suite*& suite)
{
    delete suite; // the agg_filler goes before the target it draws into
    suite = nullptr;
    delete target;
    target = nullptr;
}
