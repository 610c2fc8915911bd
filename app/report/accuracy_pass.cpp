#include "app/report/accuracy_pass.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "fillers/exact/exact_filler.h"
#include "fillers/exact/exact_filler_kit.h"
#include "harness/test_case.h"
#include "polygons/polygon_test_set.h"

exact_frames::~exact_frames()
{
    delete[] frames;
}

bool exact_frames::compute(int32_t last_run, int width, int height)
{
    delete[] frames;
    frames = nullptr;
    tests = 0;
    const size_t pixels = size_t(width) * size_t(height);
    // The reference draws into an image of its own: the report's image is
    // the benchmark's, and the coverage buffer is what is kept.
    unsigned char* scratch =
        new (std::nothrow) unsigned char[pixels * bgra_image::bytes_per_pixel + 1];
    double* out = new (std::nothrow) double[pixels * 2 * polygon_test_count + 1];
    filler_kit* kit = nullptr;
    benchmark_suite* suite = nullptr;
    bool ok = scratch && out;
    if (ok) {
        kit = exact_filler_descriptor.create(
            {scratch, width, height, width * bgra_image::bytes_per_pixel});
        ok = kit != nullptr;
    }
    if (ok) {
        suite = build_polygon_suite(kit->builder(),
                                    std::unique_ptr<filler>(kit->take_filler()),
                                    exact_filler_descriptor.name);
        ok = suite != nullptr;
    }
    if (ok) {
        exact_filler& reference = *static_cast<exact_filler*>(suite->fillers[0]);
        for (int32_t t = 0; ok && t < polygon_test_count; ++t) {
            for (int frame = 0; ok && frame < 2; ++frame) {
                suite->tests[t]->execute(reference, kit->target(),
                                         polygon_test_matrix(frame ? last_run : 0));
                ok = !reference.fill_failed() && reference.coverage();
                if (ok)
                    std::memcpy(out + (size_t(t) * 2 + size_t(frame)) * pixels,
                                reference.coverage(), pixels * sizeof(double));
            }
        }
    }
    delete suite; // the reference filler before its kit's target
    delete kit;
    delete[] scratch;
    if (!ok) {
        delete[] out;
        return false;
    }
    frames = out;
    tests = polygon_test_count;
    frame_width = width;
    frame_height = height;
    return true;
}

const double* exact_frames::coverage(int32_t test, bool last) const
{
    if (!frames || test < 0 || test >= tests) return nullptr;
    const size_t pixels = size_t(frame_width) * size_t(frame_height);
    return frames + (size_t(test) * 2 + (last ? 1 : 0)) * pixels;
}

accuracy_figures measure_frame(const agg::rendering_buffer& image, const double* exact)
{
    accuracy_figures f;
    f.measured = true;
    const int width = int(image.width()), height = int(image.height());
    double area = 0, exact_area = 0, abs_sum = 0;
    int64_t touched = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = image.row_ptr(y);
        const double* truth = exact + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const double mine =
                pixel_coverage_levels(row + x * bgra_image::bytes_per_pixel);
            const double want = truth[x] * 255.0;
            area += mine;
            exact_area += want;
            if (mine == 0 && want == 0) continue;
            const double e = std::fabs(mine - want);
            ++touched;
            abs_sum += e;
            if (e > f.max_abs_error) f.max_abs_error = e;
            if (e > 16) ++f.pixels_off_16;
        }
    }
    f.area_error_pct = exact_area > 0 ? (area - exact_area) / exact_area * 100.0 : 0.0;
    f.mean_abs_error = touched > 0 ? abs_sum / double(touched) : 0.0;
    return f;
}

void merge_worse(accuracy_figures& into, const accuracy_figures& frame)
{
    if (!frame.measured) return;
    if (!into.measured) {
        into = frame;
        return;
    }
    if (std::fabs(frame.area_error_pct) > std::fabs(into.area_error_pct))
        into.area_error_pct = frame.area_error_pct;
    if (frame.mean_abs_error > into.mean_abs_error)
        into.mean_abs_error = frame.mean_abs_error;
    if (frame.max_abs_error > into.max_abs_error)
        into.max_abs_error = frame.max_abs_error;
    if (frame.pixels_off_16 > into.pixels_off_16)
        into.pixels_off_16 = frame.pixels_off_16;
}

void draw_exact_image(const double* exact, agg::rendering_buffer& out)
{
    const int width = int(out.width()), height = int(out.height());
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.row_ptr(y);
        const double* truth = exact + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const uint8_t v = uint8_t(std::lround(255.0 * (1.0 - truth[x])));
            uint8_t* p = row + x * bgra_image::bytes_per_pixel;
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    }
}

void draw_error_image(const agg::rendering_buffer& image, const double* exact,
                      agg::rendering_buffer& out)
{
    const int width = int(out.width()), height = int(out.height());
    for (int y = 0; y < height; ++y) {
        const uint8_t* drawn = image.row_ptr(y);
        uint8_t* row = out.row_ptr(y);
        const double* truth = exact + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const double error =
                pixel_coverage_levels(drawn + x * bgra_image::bytes_per_pixel) -
                truth[x] * 255.0;
            const double strength = std::fmin(255.0, std::fabs(error) * 4.0);
            const uint8_t fade = uint8_t(std::lround(255.0 - strength));
            uint8_t* p = row + x * bgra_image::bytes_per_pixel; // B, G, R, A
            p[0] = error > 0 ? fade : 255;
            p[1] = fade;
            p[2] = error < 0 ? fade : 255;
            p[3] = 255;
        }
    }
}
