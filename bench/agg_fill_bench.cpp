// Times agg_filler::fill against the same AGG pipeline called directly, on a
// 50000-vertex self-overlapping polygon in a 640 x 480 BGRA image.
//
// Both sides use the same AGG types, the same stored path and the same
// matrices (one slot of the test set's animation), so the difference between
// them is what the harness objects cost: one virtual call, the target
// comparison and the handle casts. The image is never
// cleared: an opaque colour costs the same over any background.
//
// Run with repetitions and compare medians, e.g.
//   agg_fill_bench --benchmark_repetitions=15
//       --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/scribble_band.h"
#include "fillers/agg/agg_filler.h"
#include "fillers/agg/agg_path.h"
#include "fillers/agg/agg_shape_builder.h"
#include "fillers/agg/solid_paint.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

const int width = benchmark_image_width, height = benchmark_image_height; // [pixels]
const int pen_steps = 25000;         // ring of 2 * pen_steps vertices
const argb_color black = 0xff000000u;

// One slot's matrices, as the suite hands them to every test of the set.
std::vector<matrix_f> frame_matrices()
{
    std::vector<matrix_f> out;
    for (int32_t run = 0; run <= polygon_test_iteration_limit; ++run)
        out.push_back(polygon_test_matrix(run));
    return out;
}

std::vector<point_f> band()
{
    return scribble_band(pen_steps, width - 30, height, 10);
}

struct image
{
    image()
        : pixels(width * height * 4, 255), rbuf(pixels.data(), width, height, width * 4)
    {}
    std::vector<uint8_t> pixels;
    agg::rendering_buffer rbuf;
};

void filler_fill(benchmark::State& state)
{
    image img;
    agg_render_target target(&img.rbuf);
    std::unique_ptr<filler> f(new agg_filler(target));
    agg_shape_builder builder(&static_cast<agg_filler&>(*f).store());
    const std::vector<point_f> points = band();
    const point_f* contour = points.data();
    const int32_t count = int32_t(points.size());
    std::unique_ptr<path_handle> path(
        builder.create_path(polygon_f{&contour, &count, 1}));
    std::unique_ptr<paint_handle> paint(builder.create_paint(black));
    const std::vector<matrix_f> matrices = frame_matrices();
    const fill_rule rule = fill_rule(state.range(0));

    size_t k = 0;
    for (auto _ : state) {
        f->fill(target, *path, *paint, rule, matrices[k]);
        k = k + 1 < matrices.size() ? k + 1 : 0;
        benchmark::ClobberMemory();
    }
}

void direct_fill(benchmark::State& state)
{
    typedef agg::pixfmt_bgra32 pixfmt_type;
    typedef agg::renderer_base<pixfmt_type> base_renderer_type;
    image img;
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_p8 scanline;
    agg::path_storage store;
    pixfmt_type pixel_format(img.rbuf);
    base_renderer_type base_renderer(pixel_format);
    agg::renderer_scanline_aa_solid<base_renderer_type> solid_renderer(base_renderer);
    agg::trans_affine transform;
    agg::conv_transform<agg::path_storage> transformed(store, transform);

    const std::vector<point_f> points = band();
    const unsigned path_id = store.start_new_path();
    store.move_to(points[0].x, points[0].y);
    for (size_t j = 1; j < points.size(); ++j) store.line_to(points[j].x, points[j].y);
    store.close_polygon();
    const std::vector<matrix_f> matrices = frame_matrices();
    const agg::filling_rule_e rule =
        state.range(0) == rule_non_zero ? agg::fill_non_zero : agg::fill_even_odd;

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

BENCHMARK(filler_fill)
    ->ArgName("rule")
    ->Arg(rule_even_odd)
    ->Arg(rule_non_zero)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(direct_fill)
    ->ArgName("rule")
    ->Arg(rule_even_odd)
    ->Arg(rule_non_zero)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
