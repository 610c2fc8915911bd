// Where a filler's time per fill goes: how it grows with the number of
// vertices and with the drawn area, for AGG (with and without the
// rasterizer clip box) and the accumulation filler.
//
// Both sweeps draw polygon 3 opaque black into the report's 640 x 480 image
// through the filler table's kits, under the test's own matrices
// (polygon_test_matrix of runs 0, 1, 2, ... in turn, as a slot draws them):
//   vertex sweep: the ring resampled to 1/8, 1/4, 1/2, 1, 2 and 4 times its
//     vertex count (fewer by keeping every k-th vertex, more by splitting
//     every edge into equal parts), so the outline stays the same;
//   area sweep: the ring as it is, every matrix followed by a scaling by
//     0.25, 0.5, 1, 1.5 and 2 about the image centre (area 1/16 to 4 times,
//     the image clipping what grows past it).
// Every point is timed under both rules. A sample fills once with each
// filler, in an order that rotates from sample to sample; each fill is
// timed alone, after its image was cleared to white outside the timed
// region (as the report does). The clock is the thread's CPU time, which
// leaves out the time the thread waited for a core on a shared machine
// (--wall: the monotonic wall clock instead); its two reads are system
// calls, 1 to 3 us against fills of a millisecond or more. A point's
// figure is the median over the samples. Covered pixels and rows are counted in AGG's
// image after its fills (any pixel not white) and averaged over the samples.
//
//   fill_cost_curves [--iterations N] [--quick] [--wall] [--out FILE.png]
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <agg_rendering_buffer.h>

#include "app/filler_table.h"
#include "app/report/png_image_writer.h"
#include "app/report/sorted_median.h"
#include "bench/fill_curve_chart.h"
#include "bench/fill_curve_points.h"
#include "harness/test_case.h"
#include "harness/tick_counter.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

const int width = benchmark_image_width, height = benchmark_image_height; // [pixels] the report's image
const point_f image_centre = {width / 2.0f, height / 2.0f};
const char* const filler_keys[] = {"agg", "agg-clip", "accum"};
const int32_t filler_count = 3;
const int32_t matrix_count = polygon_test_iteration_limit + 1; // one slot's runs

// A vertex sweep point: keep every keep-th vertex, or split every edge into
// split parts (one of the two is 1).
struct vertex_step
{
    int32_t keep, split;
    const char* factor;
};
const vertex_step vertex_steps[] = {{8, 1, "1/8"}, {4, 1, "1/4"}, {2, 1, "1/2"},
                                    {1, 1, "1"},   {1, 2, "2"},   {1, 4, "4"}};
const float area_scales[] = {0.25f, 0.5f, 1.0f, 1.5f, 2.0f};
const fill_rule rules[] = {rule_non_zero, rule_even_odd};

const char* rule_name(fill_rule r)
{
    return r == rule_non_zero ? "non-zero" : "even-odd";
}

struct options
{
    int32_t iterations = 41;
    bool wall = false;
    const char* out = "fill_cost_curves.png";
};

// One filler made from its table row over an image of its own.
struct lane
{
    const filler_descriptor* descriptor = nullptr;
    std::vector<uint8_t> pixels;
    agg::rendering_buffer image;
    filler_kit* kit = nullptr;
    filler* owned = nullptr;

    ~lane()
    {
        delete owned; // before the kit: the filler may point into its target
        delete kit;
    }
};

// What one point measured, per filler.
struct point_result
{
    int32_t vertices = 0;
    double scale = 1;
    double covered_pixels = 0; // mean over the samples, AGG's image
    double rows = 0;           // mean rows with a covered pixel
    double outline_px = 0;     // outline length under run 0's matrix
    double ms[filler_count] = {};
};

double median(std::vector<double>& v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : sorted_median(v.data(), int32_t(v.size()));
}

void clear_white(agg::rendering_buffer& image)
{
    std::memset(image.buf(), 255, size_t(image.stride_abs()) * image.height());
}

void count_covered(const agg::rendering_buffer& image, double& pixels, double& rows)
{
    int64_t p = 0, r = 0;
    for (unsigned y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.row_ptr(int(y));
        int64_t here = 0;
        for (unsigned x = 0; x < image.width(); ++x, row += 4)
            here += (row[0] & row[1] & row[2]) != 255;
        p += here;
        r += here > 0;
    }
    pixels += double(p);
    rows += double(r);
}

// Builds the ring into every lane under rule, times `iterations` samples
// with the matrices, and fills in result. False, with a message, when a
// test could not be built or a fill did not draw.
bool measure(lane* lanes, const std::vector<point_f>& ring, fill_rule rule,
             const std::vector<matrix_f>& matrices, const options& o,
             point_result& result)
{
    const point_f* contour = ring.data();
    const int32_t count = int32_t(ring.size());
    const polygon_f polygon = {&contour, &count, 1};
    const polygon_f* polygons[1] = {&polygon};
    const argb_color black = 0xff000000u;

    std::unique_ptr<test_case> tests[filler_count];
    for (int32_t f = 0; f < filler_count; ++f) {
        tests[f].reset(
            build_test_case(lanes[f].kit->builder(), polygons, &black, &rule, 1));
        if (!tests[f]) {
            std::fprintf(stderr, "fill_cost_curves: out of memory building for %s\n",
                         lanes[f].descriptor->key);
            return false;
        }
        // One untimed fill: first-fill growth of the filler's buffers is not
        // what a point measures.
        clear_white(lanes[f].image);
        tests[f]->execute(*lanes[f].owned, lanes[f].kit->target(), matrices[0]);
    }

    tick_counter& clock = monotonic_counter();
    const double ns_per_tick = o.wall ? 1e9 / double(clock.ticks_per_second()) : 1.0;
    const int32_t iterations = o.iterations;
    std::vector<double> times[filler_count];
    result.covered_pixels = result.rows = 0;
    for (int32_t i = 0; i < iterations; ++i) {
        const matrix_f& m = matrices[size_t(i) % matrices.size()];
        for (int32_t j = 0; j < filler_count; ++j) {
            const int32_t f = (i + j) % filler_count;
            lane& l = lanes[f];
            clear_white(l.image);
            const int64_t t0 = o.wall ? clock.ticks() : clock.thread_cpu_ns();
            tests[f]->execute(*l.owned, l.kit->target(), m);
            const int64_t t1 = o.wall ? clock.ticks() : clock.thread_cpu_ns();
            times[f].push_back(double(t1 - t0) * ns_per_tick * 1e-6);
            if (f == 0) count_covered(l.image, result.covered_pixels, result.rows);
        }
    }
    result.covered_pixels /= iterations;
    result.rows /= iterations;
    result.vertices = count;
    result.outline_px = outline_length(ring, matrices[0]);
    for (int32_t f = 0; f < filler_count; ++f) {
        result.ms[f] = median(times[f]);
        if (const char* error = lanes[f].kit->fill_error()) {
            std::fprintf(stderr, "fill_cost_curves: %s: %s\n", lanes[f].descriptor->key,
                         error);
            return false;
        }
    }
    return true;
}

void print_header(const char* first, const char* per)
{
    std::printf("%-9s %9s %6s %9s %4s %9s", "rule", "vertices", first, "cover px", "rows",
                "outline");
    for (const char* key : filler_keys) std::printf(" %9s", key);
    std::printf(" %9s  |", "accum/agg");
    for (const char* key : filler_keys) std::printf(" %9s", key);
    std::printf("  (%s)\n", per);
}

// One table row: times in ms, then each filler's time per unit [ns].
void print_row(fill_rule rule, const point_result& r, const char* first, double units)
{
    std::printf("%-9s %9d %6s %9.0f %4.0f %9.0f", rule_name(rule), r.vertices, first,
                r.covered_pixels, r.rows, r.outline_px);
    for (double ms : r.ms) std::printf(" %9.3f", ms);
    std::printf(" %9.2f  |", r.ms[0] > 0 ? r.ms[2] / r.ms[0] : 0.0);
    for (double ms : r.ms) std::printf(" %9.2f", units > 0 ? ms * 1e6 / units : 0.0);
    std::printf("\n");
}

bool parse(int argc, char** argv, options& o)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--quick") == 0) {
            o.iterations = 1;
        } else if (std::strcmp(a, "--wall") == 0) {
            o.wall = true;
        } else if (std::strcmp(a, "--iterations") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 1 || n > 100000) return false;
            o.iterations = int32_t(n);
        } else if (std::strcmp(a, "--out") == 0 && i + 1 < argc) {
            o.out = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

bool write_chart(const char* path, const point_result (*vertex)[2],
                 const point_result (*area)[2])
{
    const int32_t vn = int32_t(sizeof vertex_steps / sizeof vertex_steps[0]);
    const int32_t an = int32_t(sizeof area_scales / sizeof area_scales[0]);
    // x and ms per filler and rule: [panel][filler][rule][point]
    std::vector<double> xs[2], ms[2][filler_count][2];
    for (int32_t p = 0; p < vn; ++p) xs[0].push_back(vertex[p][0].vertices);
    for (int32_t p = 0; p < an; ++p)
        xs[1].push_back(double(area_scales[p]) * area_scales[p]);
    std::vector<fill_curve> curves[2];
    for (int32_t f = 0; f < filler_count; ++f) {
        for (int32_t r = 0; r < 2; ++r) {
            for (int32_t p = 0; p < vn; ++p) ms[0][f][r].push_back(vertex[p][r].ms[f]);
            for (int32_t p = 0; p < an; ++p) ms[1][f][r].push_back(area[p][r].ms[f]);
        }
    }
    for (int32_t panel = 0; panel < 2; ++panel)
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t f = 0; f < filler_count; ++f)
                curves[panel].push_back({f, r == 1, xs[panel].data(),
                                         ms[panel][f][r].data(),
                                         int32_t(xs[panel].size())});

    char labels[8][16];
    const char* vertex_labels[8];
    for (int32_t p = 0; p < vn; ++p) {
        std::snprintf(labels[p], sizeof labels[p], "%.1fk", xs[0][size_t(p)] / 1000);
        vertex_labels[p] = labels[p];
    }
    const char* const area_labels[] = {"1/16", "1/4", "1", "2.25", "4"};
    const fill_curve_panel panels[2] = {
        {"Against vertices (polygon 3 resampled)", "vertices (log scale)", xs[0].data(),
         vertex_labels, vn, curves[0].data(), int32_t(curves[0].size())},
        {"Against area (polygon 3 scaled about the image centre)",
         "area factor: scale squared (log scale), clipped to the image", xs[1].data(),
         area_labels, an, curves[1].data(), int32_t(curves[1].size())},
    };
    const fill_curve_chart_data data = {
        "Median time of one fill (ms, logarithmic scale), 640 x 480 image", filler_keys,
        filler_count, panels, 2};

    std::vector<uint8_t> pixels(size_t(fill_curve_chart_width) * fill_curve_chart_height *
                                4);
    agg::rendering_buffer image(pixels.data(), fill_curve_chart_width,
                                fill_curve_chart_height, fill_curve_chart_width * 4);
    if (!draw_fill_curve_chart(image, data)) {
        std::fprintf(stderr, "fill_cost_curves: out of memory drawing the chart\n");
        return false;
    }
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::fprintf(stderr, "fill_cost_curves: %s: %s\n", path, std::strerror(errno));
        return false;
    }
    const bool written = write_png(out, image);
    const int saved = errno;
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "fill_cost_curves: %s: %s\n", path,
                     std::strerror(written ? errno : saved));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: fill_cost_curves [--iterations N] [--quick] [--wall] [--out "
                     "FILE.png]\n"
                     "  --iterations N  fills per point and filler, median taken (41)\n"
                     "  --quick         one fill per point and filler\n"
                     "  --out FILE.png  where the chart goes (fill_cost_curves.png)\n");
        return 2;
    }

    lane lanes[filler_count];
    for (int32_t f = 0; f < filler_count; ++f) {
        lane& l = lanes[f];
        l.descriptor = find_filler(filler_keys[f]);
        l.pixels.assign(size_t(width) * height * 4, 255);
        l.image.attach(l.pixels.data(), width, height, width * 4);
        const bgra_image image = {l.pixels.data(), width, height, width * 4};
        l.kit = l.descriptor ? l.descriptor->create(image) : nullptr;
        l.owned = l.kit ? l.kit->take_filler() : nullptr;
        if (!l.owned) {
            std::fprintf(stderr, "fill_cost_curves: filler %s could not be made\n",
                         filler_keys[f]);
            return 1;
        }
    }

    std::vector<matrix_f> test_matrices;
    for (int32_t k = 0; k < matrix_count; ++k)
        test_matrices.push_back(polygon_test_matrix(k));

    std::printf(
        "Polygon 3 (%d vertices), opaque black, %d x %d image; median %s time of %d "
        "fills per point and filler, fillers interleaved. Columns: rule, vertices, sweep "
        "factor, pixels and rows covered (AGG's image), outline length [px], ms per "
        "fill, accum/agg, then ns per %s.\n",
        polygon_3_vertex_count, width, height, o.wall ? "wall-clock" : "CPU",
        o.iterations, "vertex (vertex sweep) or per covered pixel (area sweep)");

    const int32_t vn = int32_t(sizeof vertex_steps / sizeof vertex_steps[0]);
    const int32_t an = int32_t(sizeof area_scales / sizeof area_scales[0]);
    point_result vertex[8][2], area[8][2];

    std::printf("\nVertex sweep: same outline and matrices, vertex count resampled\n");
    print_header("factor", "ns per vertex");
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t p = 0; p < vn; ++p) {
            const vertex_step& s = vertex_steps[p];
            const std::vector<point_f> ring =
                s.split > 1
                    ? split_edges(polygon_3_points, polygon_3_vertex_count, s.split)
                    : every_kth_vertex(polygon_3_points, polygon_3_vertex_count, s.keep);
            point_result& res = vertex[p][r];
            if (!measure(lanes, ring, rules[r], test_matrices, o, res)) return 1;
            print_row(rules[r], res, s.factor, res.vertices);
            std::fflush(stdout);
        }
    }

    std::printf(
        "\nArea sweep: %d vertices, every matrix then scaled about the image centre\n",
        polygon_3_vertex_count);
    print_header("scale", "ns per covered pixel");
    const std::vector<point_f> ring(polygon_3_points,
                                    polygon_3_points + polygon_3_vertex_count);
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t p = 0; p < an; ++p) {
            std::vector<matrix_f> scaled;
            for (const matrix_f& m : test_matrices)
                scaled.push_back(scaled_about(m, image_centre, area_scales[p]));
            point_result& res = area[p][r];
            res.scale = area_scales[p];
            if (!measure(lanes, ring, rules[r], scaled, o, res)) return 1;
            char scale[16];
            std::snprintf(scale, sizeof scale, "%.2f", double(area_scales[p]));
            print_row(rules[r], res, scale, res.covered_pixels);
            std::fflush(stdout);
        }
    }

    // Per row [us]: the part of a fill that scales with rows is the sweep
    // over them; shown for the area sweep, whose rows change.
    std::printf("\nArea sweep per covered row [us]\n%-9s %6s %5s", "rule", "scale",
                "rows");
    for (const char* key : filler_keys) std::printf(" %9s", key);
    std::printf("\n");
    for (int32_t r = 0; r < 2; ++r) {
        for (int32_t p = 0; p < an; ++p) {
            const point_result& res = area[p][r];
            std::printf("%-9s %6.2f %5.0f", rule_name(rules[r]), res.scale, res.rows);
            for (double ms : res.ms)
                std::printf(" %9.2f", res.rows > 0 ? ms * 1e3 / res.rows : 0.0);
            std::printf("\n");
        }
    }

    if (!write_chart(o.out, vertex, area)) return 1;
    std::printf("\nChart: %s\n", o.out);
    return 0;
}
