// Times the accumulation filler against AGG's pipeline, with and without the
// rasterizer clip box, on the six polygon tests in a 640 x 480 BGRA image.
//
// The tests come from the real test set (build_polygon_suite through the
// accumulation builder) and every run cycles through the 201 matrices the
// suite makes for that test. AGG draws the same points through the types
// agg_filler uses (rasterizer_scanline_aa, scanline_p8,
// renderer_scanline_aa_solid over pixfmt_bgra32), once with no clip box, as
// agg_filler does, and once with clip_box(0, 0, width, height). The
// accumulation filler is called through the filler interface, as the
// harness calls it, on its widest path and on the plain one. The image is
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

#include <agg_conv_transform.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>
#include <agg_trans_affine.h>

#include "fillers/accumulation/accumulation_filler.h"
#include "fillers/accumulation/accumulation_render_target.h"
#include "fillers/accumulation/accumulation_shape_builder.h"
#include "harness/benchmark_suite.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"

namespace {

const int width = 640, height = 480; // [pixels]
const int runs_per_cycle = 201;      // the suite's iteration_limit + 1
const float suite_scale = 2.0f;      // what the benchmark programs set

// The six tests and their matrices, built once for the whole program.
struct workload
{
    workload()
    {
        accumulation_filler* owned = new accumulation_filler();
        accumulation_shape_builder builder(owned);
        filler** fillers = new filler* [1] { owned };
        char** names = new char* [1] {
            new char[2]
            {
                'a', 0
            }
        };
        bool taken = false;
        suite.reset(build_polygon_suite(builder, fillers, names, 1, &taken));
        if (!suite) {
            if (!taken) {
                delete owned;
                delete[] names[0];
                delete[] fillers;
                delete[] names;
            }
            return;
        }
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

void agg_fill(benchmark::State& state, bool clipped)
{
    typedef agg::pixfmt_bgra32 pixfmt_type;
    typedef agg::renderer_base<pixfmt_type> base_renderer_type;
    const workload& w = the_workload();
    if (!w.suite) {
        state.SkipWithError("the test set could not be built");
        return;
    }
    const int32_t t = int32_t(state.range(0));
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
    agg::rendering_buffer rbuf(pixels.data(), width, height, width * 4);
    agg::rasterizer_scanline_aa<> rasterizer;
    if (clipped) rasterizer.clip_box(0, 0, width, height);
    agg::scanline_p8 scanline;
    agg::path_storage store;
    pixfmt_type pixel_format(rbuf);
    base_renderer_type base_renderer(pixel_format);
    agg::renderer_scanline_aa_solid<base_renderer_type> solid_renderer(base_renderer);
    agg::trans_affine transform;
    agg::conv_transform<agg::path_storage> transformed(store, transform);

    const point_f* p = test_points(t);
    const unsigned path_id = store.start_new_path();
    store.move_to(p[0].x, p[0].y);
    for (int32_t j = 1; j < test_vertex_count(t); ++j) store.line_to(p[j].x, p[j].y);
    store.close_polygon();
    const agg::filling_rule_e rule = w.suite->tests[t]->rules[0] == rule_non_zero
                                         ? agg::fill_non_zero
                                         : agg::fill_even_odd;
    const std::vector<matrix_f>& matrices = w.matrices[size_t(t)];

    size_t k = 0;
    for (auto _ : state) {
        const matrix_f& m = matrices[k];
        transform = agg::trans_affine(m.sx, m.shy, m.shx, m.sy, m.tx, m.ty);
        rasterizer.reset();
        rasterizer.filling_rule(rule);
        rasterizer.add_path(transformed, path_id);
        solid_renderer.color(agg::rgba8(0, 0, 0, 255));
        agg::render_scanlines(rasterizer, scanline, solid_renderer);
        k = k + 1 < matrices.size() ? k + 1 : 0;
        benchmark::ClobberMemory();
    }
}

void agg_unclipped(benchmark::State& state)
{
    agg_fill(state, false);
}
void agg_clipped(benchmark::State& state)
{
    agg_fill(state, true);
}

void accumulation_fill(benchmark::State& state, accumulation_filler::instruction_set path)
{
    const workload& w = the_workload();
    if (!w.suite) {
        state.SkipWithError("the test set could not be built");
        return;
    }
    const int32_t t = int32_t(state.range(0));
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
    accumulation_render_target target(pixels.data(), width, height, width * 4);
    std::unique_ptr<filler> f(new accumulation_filler(path));
    static_cast<accumulation_filler&>(*f).reserve_image(width, height);
    const test_case& test = *w.suite->tests[t];
    const std::vector<matrix_f>& matrices = w.matrices[size_t(t)];

    size_t k = 0;
    for (auto _ : state) {
        test.execute(*f, target, matrices[k]);
        k = k + 1 < matrices.size() ? k + 1 : 0;
        benchmark::ClobberMemory();
    }
}

void accumulation_best(benchmark::State& state)
{
    accumulation_fill(state, accumulation_filler::best_available());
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
BENCHMARK(accumulation_plain)
    ->ArgName("test")
    ->DenseRange(0, polygon_test_count - 1)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
