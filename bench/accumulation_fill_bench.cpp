// Times the accumulation filler against AGG's pipeline, with and without the
// rasterizer clip box, on the six polygon tests in a 640 x 480 BGRA image.
//
// The tests come from the real test set (build_polygon_suite through the
// accumulation builder) and every run cycles through the 201 matrices the
// suite makes for that test. AGG draws the same points through the filler
// table's kits, as the report makes them: "agg" (no clip box) and
// "agg-clip" (the rasterizer clip box set to the image). The accumulation
// filler is called through the filler interface, as the harness calls it,
// on its widest path (averaged crossings, and exact ones with the pixels
// per fill that took the exact path) and on the plain one. The image is
// never cleared: every filler's cost depends on coverage, not on what is
// under it.
//
// Compare medians within one run, e.g.
//   accumulation_fill_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/filler_table.h"
#include "fillers/accumulation/accumulation_filler.h"
#include "fillers/accumulation/accumulation_render_target.h"
#include "fillers/accumulation/accumulation_shape_builder.h"
#include "harness/benchmark_suite.h"
#include "harness/filler_kit.h"
#include "harness/test_case.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

const int width = benchmark_image_width, height = benchmark_image_height; // [pixels]
const int runs_per_cycle = 201;      // the suite's iteration_limit + 1
const float suite_scale = 2.0f;      // what the benchmark programs set

// The six tests and their matrices, built once for the whole program.
struct workload
{
    workload()
    {
        accumulation_filler* owned = new accumulation_filler();
        accumulation_shape_builder builder(owned);
        suite.reset(build_polygon_suite(builder, std::unique_ptr<filler>(owned), "a"));
        if (!suite) return;
        suite->scale = suite_scale;
        for (int32_t t = 0; t < polygon_test_count; ++t) {
            suite->current = t; // slot (filler 0, test t)
            suite->reset_slot(t);
            std::vector<matrix_f> m(runs_per_cycle);
            for (matrix_f& each : m) suite->frame_matrix(each);
            matrices.push_back(m);
        }
    }

    std::unique_ptr<benchmark_suite> suite;
    std::vector<std::vector<matrix_f>> matrices; // [test][run]
};

const workload& the_workload()
{
    static const workload w;
    return w;
}

const point_f* test_points(int32_t t)
{
    const point_f* data[3] = {polygon_1_points, polygon_2_points, polygon_3_points};
    return data[t / 2];
}

int32_t test_vertex_count(int32_t t)
{
    const int32_t counts[3] = {polygon_1_vertex_count, polygon_2_vertex_count,
                               polygon_3_vertex_count};
    return counts[t / 2];
}

// The filler table's row key ("agg" or "agg-clip") made over an image of
// its own, test t built through its kit's builder, and timed as the harness
// runs a test.
void kit_fill(benchmark::State& state, const char* key)
{
    const workload& w = the_workload();
    const filler_descriptor* descriptor = find_filler(key);
    if (!w.suite || !descriptor) {
        state.SkipWithError("the test set or the filler could not be made");
        return;
    }
    const int32_t t = int32_t(state.range(0));
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
    const bgra_image image = {pixels.data(), width, height, width * 4};
    std::unique_ptr<filler_kit> kit(descriptor->create(image));
    std::unique_ptr<filler> f(kit ? kit->take_filler() : nullptr);
    const point_f* contour = test_points(t);
    const int32_t count = test_vertex_count(t);
    const polygon_f polygon = {&contour, &count, 1};
    const polygon_f* polygons[1] = {&polygon};
    const argb_color black = 0xff000000u;
    const fill_rule rule = w.suite->tests[t]->rules[0];
    std::unique_ptr<test_case> test(
        f ? build_test_case(kit->builder(), polygons, &black, &rule, 1) : nullptr);
    if (!test) {
        state.SkipWithError("the filler or its test could not be made");
        test.reset();
        f.reset(); // before the kit: the filler may point into its target
        return;
    }
    const std::vector<matrix_f>& matrices = w.matrices[size_t(t)];

    size_t k = 0;
    for (auto _ : state) {
        test->execute(*f, kit->target(), matrices[k]);
        k = k + 1 < matrices.size() ? k + 1 : 0;
        benchmark::ClobberMemory();
    }
    if (const char* error = kit->fill_error()) state.SkipWithError(error);
    test.reset();
    f.reset();
}

void agg_unclipped(benchmark::State& state)
{
    kit_fill(state, "agg");
}
void agg_clipped(benchmark::State& state)
{
    kit_fill(state, "agg-clip");
}

void accumulation_fill(benchmark::State& state, accumulation_filler::instruction_set path,
                       accumulation_filler::crossings mode =
                           accumulation_filler::crossings::averaged)
{
    const workload& w = the_workload();
    if (!w.suite) {
        state.SkipWithError("the test set could not be built");
        return;
    }
    const int32_t t = int32_t(state.range(0));
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
    accumulation_render_target target(pixels.data(), width, height, width * 4);
    accumulation_filler* made = new accumulation_filler(path, mode);
    std::unique_ptr<filler> f(made);
    made->reserve_image(width, height);
    const test_case& test = *w.suite->tests[t];
    const std::vector<matrix_f>& matrices = w.matrices[size_t(t)];

    size_t k = 0;
    int64_t exact_pixels = 0;
    for (auto _ : state) {
        test.execute(*f, target, matrices[k]);
        k = k + 1 < matrices.size() ? k + 1 : 0;
        benchmark::ClobberMemory();
        exact_pixels += made->last_exact_pixels();
    }
    // Pixels per fill that took the exact path (crossing_pixels.h).
    if (mode == accumulation_filler::crossings::exact)
        state.counters["exact_pixels"] =
            benchmark::Counter(double(exact_pixels), benchmark::Counter::kAvgIterations);
}

void accumulation_best(benchmark::State& state)
{
    accumulation_fill(state, accumulation_filler::best_available());
}

void accumulation_exact_best(benchmark::State& state)
{
    accumulation_fill(state, accumulation_filler::best_available(),
                      accumulation_filler::crossings::exact);
}

void accumulation_plain(benchmark::State& state)
{
    accumulation_fill(state, accumulation_filler::instruction_set::plain);
}

BENCHMARK(agg_unclipped)
    ->ArgName("test")
    ->DenseRange(0, polygon_test_count - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(agg_clipped)
    ->ArgName("test")
    ->DenseRange(0, polygon_test_count - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(accumulation_best)
    ->ArgName("test")
    ->DenseRange(0, polygon_test_count - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(accumulation_exact_best)
    ->ArgName("test")
    ->DenseRange(0, polygon_test_count - 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(accumulation_plain)
    ->ArgName("test")
    ->DenseRange(0, polygon_test_count - 1)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
