// Splits the FreeType filler's time on polygon 3 (102138 vertices, drawn in
// bands) between FreeType and this project's code, at the test set's first
// matrix in a 640 x 480 BGRA image:
//   fill       the whole filler::fill;
//   prepare    the points into device space and cut into bands, alone;
//   render     FT_Outline_Render over those bands with a span callback that
//              does nothing: FreeType's own part.
// fill - prepare - render is the span blending and the calls between.
//
// Run with repetitions and compare medians, e.g.
//   freetype_fill_bench --benchmark_repetitions=9
//       --benchmark_report_aggregates_only=true
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "fillers/freetype/freetype_bands.h"
#include "fillers/freetype/freetype_device_points.h"
#include "fillers/freetype/freetype_filler.h"
#include "fillers/freetype/freetype_filler_kit.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

const int width = benchmark_image_width, height = benchmark_image_height; // [pixels]

polygon_f polygon_3()
{
    static const point_f* contour = polygon_3_points;
    return polygon_f{&contour, &polygon_3_vertex_count, 1};
}

// The cut the filler makes first: bands that would each hold half an
// outline if the points were spread evenly.
bool cut(freetype_bands& bands, const std::vector<FT_Vector>& points, int32_t end)
{
    FT_Pos low = points[0].y, high = low;
    for (const FT_Vector& p : points) {
        low = p.y < low ? p.y : low;
        high = p.y > high ? p.y : high;
    }
    const int32_t first = int32_t(low >> 6 < 0 ? 0 : low >> 6);
    const int32_t last = int32_t((high + 63) >> 6 > height ? height : (high + 63) >> 6);
    const int64_t wanted =
        1 + 2 * int64_t(points.size()) / freetype_filler::outline_limit;
    const int32_t rows = int32_t((last - first + wanted - 1) / wanted);
    return bands.build(points.data(), &end, 1, first, last, rows, FT_Pos(width + 1) * 64);
}

void fill(benchmark::State& state)
{
    std::vector<uint8_t> pixels(width * height * 4, 255);
    const bgra_image image = {pixels.data(), width, height, width * 4};
    std::unique_ptr<filler_kit> kit(freetype_filler_descriptor.create(image));
    std::unique_ptr<path_handle> path(kit->builder().create_path(polygon_3()));
    std::unique_ptr<paint_handle> paint(kit->builder().create_paint(0xff000000u));
    std::unique_ptr<filler> f(kit->take_filler());
    const matrix_f m = polygon_test_matrix(0);
    const fill_rule rule = fill_rule(state.range(0));
    for (auto _ : state) {
        f->fill(kit->target(), *path, *paint, rule, m);
        benchmark::ClobberMemory();
    }
}

void prepare(benchmark::State& state)
{
    std::vector<FT_Vector> points(static_cast<size_t>(polygon_3_vertex_count));
    freetype_bands bands;
    const matrix_f m = polygon_test_matrix(0);
    for (auto _ : state) {
        to_device_points(polygon_3_points, polygon_3_vertex_count, m, height,
                         points.data());
        if (!cut(bands, points, polygon_3_vertex_count - 1))
            state.SkipWithError("no bands");
        benchmark::DoNotOptimize(bands.get(0).points);
    }
}

void no_spans(int, int, const FT_Span*, void*) {}

void render(benchmark::State& state)
{
    std::vector<FT_Vector> points(static_cast<size_t>(polygon_3_vertex_count));
    freetype_bands bands;
    to_device_points(polygon_3_points, polygon_3_vertex_count, polygon_test_matrix(0),
                     height, points.data());
    FT_Library library;
    if (!cut(bands, points, polygon_3_vertex_count - 1) ||
        FT_Init_FreeType(&library) != 0) {
        state.SkipWithError("no bands or no FreeType");
        return;
    }
    std::vector<char> tags(size_t(freetype_filler::outline_limit), FT_CURVE_TAG_ON);
    std::vector<short> ends(size_t(freetype_filler::outline_limit));
    for (int32_t i = 0; i < bands.band_count(); ++i)
        if (bands.get(i).point_count > freetype_filler::outline_limit)
            state.SkipWithError("a band overflows: the filler would cut it again");
    for (auto _ : state) {
        for (int32_t i = 0; i < bands.band_count(); ++i) {
            const freetype_bands::band b = bands.get(i);
            if (b.point_count == 0) continue;
            for (int32_t k = 0; k < b.contour_count; ++k)
                ends[size_t(k)] = short(b.contour_ends[k]);
            FT_Outline o;
            o.n_points = short(b.point_count);
            o.n_contours = short(b.contour_count);
            o.points = const_cast<FT_Vector*>(b.points);
            o.tags = tags.data();
            o.contours = ends.data();
            o.flags = state.range(0) == rule_non_zero ? FT_OUTLINE_NONE
                                                      : FT_OUTLINE_EVEN_ODD_FILL;
            FT_Raster_Params params;
            std::memset(&params, 0, sizeof params);
            params.flags =
                FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
            params.gray_spans = &no_spans;
            params.clip_box = {0, b.row_begin, width, b.row_end};
            FT_Outline_Render(library, &o, &params);
        }
        benchmark::ClobberMemory();
    }
    FT_Done_FreeType(library);
}

BENCHMARK(fill)->Arg(rule_even_odd)->Arg(rule_non_zero)->Unit(benchmark::kMillisecond);
BENCHMARK(prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(render)->Arg(rule_even_odd)->Arg(rule_non_zero)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
