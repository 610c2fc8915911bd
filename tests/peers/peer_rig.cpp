#include "peer_rig.h"

#include <cstdlib>
#include <memory>

#include "harness/benchmark_suite.h"
#include "harness/test_case.h"
#include "polygons/polygon_test_set.h"

namespace
{

const filler_kind every_kind[filler_kind_count] = {
    filler_kind::agg, filler_kind::cairo, filler_kind::qt, filler_kind::freetype};

} // namespace

guarded_bgra_image::guarded_bgra_image(int w, int h)
    : width(w), height(h), stride(w * 4 + row_pad),
      bytes(size_t(margin) * 2 + size_t(stride) * h, guard)
{
    clear();
}

void guarded_bgra_image::clear()
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x) bytes[margin + y * stride + x] = 255;
}

std::vector<uint8_t> guarded_bgra_image::coverage() const
{
    std::vector<uint8_t> out(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * width + x] = uint8_t(255 - pixel(x, y)[0]);
    return out;
}

long guarded_bgra_image::changed_guard() const
{
    for (long i = 0; i < long(bytes.size()); ++i) {
        const long at = i - margin;
        const bool in_image = at >= 0 && at < long(stride) * height &&
                              at % stride < width * 4;
        if (!in_image && bytes[i] != guard) return i;
    }
    return -1;
}

double covered_area(const std::vector<uint8_t>& coverage)
{
    double sum = 0;
    for (uint8_t c : coverage) sum += c;
    return sum / 255.0;
}

coverage_difference compare_coverage(const std::vector<uint8_t>& a,
                                     const std::vector<uint8_t>& b)
{
    coverage_difference d = {0.0, 0, 0.0};
    double total = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int diff = std::abs(int(a[i]) - int(b[i]));
        total += diff;
        d.over_16 += diff > 16;
    }
    d.mean_abs = a.empty() ? 0.0 : total / double(a.size());
    const double area_b = covered_area(b);
    d.area_ratio = area_b > 0 ? covered_area(a) / area_b : 0.0;
    return d;
}

peer_rig::peer_rig(int w, int h) : image(w, h)
{
    lineup = filler_lineup::create(image.pixels(), w, h, image.stride,
                                   every_kind, filler_kind_count);
    if (lineup && !lineup->take_fillers(fillers, names)) fillers = nullptr;
}

peer_rig::~peer_rig()
{
    if (fillers) {
        for (int32_t i = 0; i < filler_kind_count; ++i) {
            delete fillers[i];
            delete[] names[i];
        }
        delete[] fillers;
        delete[] names;
    }
    delete lineup;
}

std::vector<uint8_t> peer_rig::draw(int32_t i, const polygon_f& polygon,
                                    fill_rule rule, const matrix_f& matrix,
                                    argb_color color)
{
    image.clear();
    std::unique_ptr<path_handle> path(lineup->builder().create_path(polygon));
    std::unique_ptr<paint_handle> paint(lineup->builder().create_paint(color));
    if (!path || !paint) return {};
    fillers[i]->fill(lineup->target(), *path, *paint, rule, matrix);
    lineup->target().flush();
    return image.coverage();
}

std::vector<first_run_image> first_run_images()
{
    std::vector<first_run_image> out;
    guarded_bgra_image image(640, 480);
    filler_lineup* lineup = filler_lineup::create(
        image.pixels(), image.width, image.height, image.stride, every_kind,
        filler_kind_count);
    if (!lineup) return out;
    filler** fillers = nullptr;
    char** names = nullptr;
    if (!lineup->take_fillers(fillers, names)) {
        delete lineup;
        return out;
    }
    bool taken = false;
    benchmark_suite* suite = build_polygon_suite(lineup->builder(), fillers, names,
                                                 filler_kind_count, &taken);
    if (!suite) {
        if (!taken) {
            for (int32_t i = 0; i < filler_kind_count; ++i) {
                delete fillers[i];
                delete[] names[i];
            }
            delete[] fillers;
            delete[] names;
        }
        delete lineup;
        return out;
    }
    suite->scale = 2.0f;
    suite->iteration_limit = 0; // one run per slot: the first
    for (int32_t s = 0; s < suite->slot_count(); ++s) {
        image.clear();
        suite->run_step(lineup->target());
        out.push_back({suite->slot_filler_name(suite->current),
                       suite->slot_test_name(suite->current), image.coverage()});
    }
    delete suite;
    delete lineup;
    return out;
}
