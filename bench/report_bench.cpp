// The headless report's figures beside the AGG pipeline called directly, per
// test: does the report's loop add anything to what it measures?
//
// Report side: the wired suite stepped by run_benchmark_step, durations from
// run_recorder, exactly as agg_perf_report collects them. Direct side:
// rasterizer_scanline_aa, scanline_p8 and renderer_scanline_aa_solid over
// pixfmt_bgra32, fed through conv_transform from a path_storage holding the
// same polygon, under the same rule and the same 201 matrices (taken from
// the suite's own frame_matrix), timed with the same counter around the
// same work (reset to render_scanlines). Runs alternate, report then direct
// for run k and direct then report for run k + 1, so machine noise and
// cache warmth fall on both sides alike. After every pair the two images
// must be identical, or the benchmark stops with an error.
//
// Each benchmark iteration is one pass of a test's 201 runs; the counters
// are medians over all passes, in ms per run, and their ratio.
//   report_bench --benchmark_counters_tabular=true
#include <algorithm>
#include <cstring>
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

#include "app/benchmark_step.h"
#include "app/benchmark_wiring.h"
#include "app/report/run_recorder.h"
#include "app/report/sorted_median.h"
#include "harness/tick_counter.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

const int width = benchmark_image_width, height = benchmark_image_height; // [pixels]
const int passes = 10;               // of 201 runs per test and side

struct image
{
    image()
        : pixels(width * height * 4, 255), rbuf(pixels.data(), width, height, width * 4)
    {}
    std::vector<agg::int8u> pixels;
    agg::rendering_buffer rbuf;
};

// The AGG objects a filler would hold, used without any harness in between.
class direct_pipeline
{
public:
    typedef agg::pixfmt_bgra32 pixfmt_type;
    typedef agg::renderer_base<pixfmt_type> base_type;

    direct_pipeline(agg::rendering_buffer& rbuf, const point_f* points, int32_t count)
        : pixels(rbuf), base(pixels), solid(base), transformed(path, transform)
    {
        path.move_to(points[0].x, points[0].y);
        for (int32_t i = 1; i < count; ++i) path.line_to(points[i].x, points[i].y);
        path.close_polygon();
        solid.color(agg::rgba8(0, 0, 0, 255));
    }

    // Clears, then draws with m; returns the drawing's duration [ms].
    double fill(const matrix_f& m, fill_rule rule)
    {
        base.clear(agg::rgba8(255, 255, 255, 255));
        transform = agg::trans_affine(m.sx, m.shy, m.shx, m.sy, m.tx, m.ty);
        tick_counter& clock = monotonic_counter();
        const int64_t start = clock.ticks();
        rasterizer.reset();
        rasterizer.filling_rule(rule == rule_non_zero ? agg::fill_non_zero
                                                      : agg::fill_even_odd);
        rasterizer.add_path(transformed);
        agg::render_scanlines(rasterizer, scanline, solid);
        const int64_t end = clock.ticks();
        return double(end - start) * 1000.0 / double(clock.ticks_per_second());
    }

private:
    pixfmt_type pixels;
    base_type base;
    agg::renderer_scanline_aa_solid<base_type> solid;
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_p8 scanline;
    agg::path_storage path;
    agg::trans_affine transform;
    agg::conv_transform<agg::path_storage> transformed;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return sorted_median(v.data(), int32_t(v.size()));
}

void report_vs_direct(benchmark::State& state)
{
    const int32_t t = int32_t(state.range(0));
    const point_f* data[] = {polygon_1_points, polygon_2_points, polygon_3_points};
    const int32_t counts[] = {polygon_1_vertex_count, polygon_2_vertex_count,
                              polygon_3_vertex_count};

    image report_image, direct_image;
    filler_kit* kit = nullptr;
    benchmark_suite* suite = nullptr;
    wire_benchmark(report_image.rbuf, kit, suite);
    run_recorder recorder;
    const int32_t runs = suite ? suite->iteration_limit + 1 : 0;
    if (!suite || !recorder.reserve(suite->slot_count(), runs * passes)) {
        release_benchmark(kit, suite);
        state.SkipWithError("out of memory");
        return;
    }
    state.SetLabel(suite->slot_test_name(t));

    // The slot's matrices, from the suite's own animation. Making slot t
    // current is how the bench runs one test again and again; the report
    // itself runs every slot once, in order.
    suite->current = t;
    suite->reset_slot(t);
    std::vector<matrix_f> matrices(static_cast<size_t>(runs));
    for (matrix_f& m : matrices) suite->frame_matrix(m);
    suite->observer = &recorder;

    direct_pipeline direct(direct_image.rbuf, data[t / 2], counts[t / 2]);
    const fill_rule rule = suite->tests[t]->rules[0];
    std::vector<double> direct_ms;
    direct_ms.reserve(size_t(runs) * passes);

    for (auto _ : state) {
        suite->reset_slot(t);
        for (int32_t k = 0; k < runs; ++k) {
            if (k % 2 == 0) {
                run_benchmark_step(report_image.rbuf, suite, benchmark_target(kit));
                direct_ms.push_back(direct.fill(matrices[size_t(k)], rule));
            } else {
                direct_ms.push_back(direct.fill(matrices[size_t(k)], rule));
                run_benchmark_step(report_image.rbuf, suite, benchmark_target(kit));
            }
            if (report_image.pixels != direct_image.pixels) {
                state.SkipWithError("the two sides drew different pixels");
                break;
            }
        }
    }

    const double* r = recorder.durations_ms(t);
    const std::vector<double> report_ms(r, r + recorder.run_count(t));
    if (!report_ms.empty() && !direct_ms.empty()) {
        const double report_median = median(report_ms);
        const double direct_median = median(direct_ms);
        state.counters["report_ms"] = report_median;
        state.counters["direct_ms"] = direct_median;
        state.counters["ratio"] = report_median / direct_median;
        state.counters["runs"] = double(report_ms.size());
    }
    suite->observer = nullptr;
    release_benchmark(kit, suite);
}

} // namespace

BENCHMARK(report_vs_direct)
    ->DenseRange(0, polygon_test_count - 1)
    ->Iterations(passes)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
