/*
 * Draws polygons through each filler of the filler table and turns the images into coverage maps
 * that tests can measure and compare. The rig's constructor wires the table into one lineup over
 * its own image; draw then clears, fills, flushes and reads that image, so each call overwrites
 * the last. The other route hands the filler list to the real suite and records one image per
 * slot. On both routes the filler list is released before the lineup it was taken from.
 */
#include "peer_rig.h"

#include <cstdlib>
#include <memory>

#include "app/filler_table.h"
#include "harness/benchmark_suite.h"
#include "harness/owned_names.h"
#include "harness/test_case.h"
#include "polygons/polygon_test_set.h"

namespace
{

// Every row of the filler table, in table order; false when the table is
// larger than one composition holds.
bool every_filler(const filler_descriptor** out, int32_t& count)
{
    count = filler_table_size();
    // Checked before the loop because callers pass arrays of multi_max_parts entries, and a larger
    // table would write past their end.
    if (count > multi_max_parts) return false;
    for (int32_t i = 0; i < count; ++i) out[i] = &filler_table_entry(i);
    return true;
}

} // namespace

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
    // A blank b gives 0 instead of a division by zero, so two blank maps also report 0, not 1.
    d.area_ratio = area_b > 0 ? covered_area(a) / area_b : 0.0;
    return d;
}

peer_rig::peer_rig(int w, int h) : image(w, h)
{
    const filler_descriptor* all[multi_max_parts];
    if (!every_filler(all, filler_count)) return;
    lineup = filler_lineup::create(image.view(), all, filler_count);
    // A null fillers makes ready() false and keeps the destructor from releasing a list that was
    // never taken.
    if (lineup && !lineup->take_fillers(fillers, names)) fillers = nullptr;
}

peer_rig::~peer_rig()
{
    if (fillers) release_filler_list(fillers, names, filler_count);
    delete lineup;
}

std::vector<uint8_t> peer_rig::draw(int32_t i, const polygon_f& polygon,
                                    fill_rule rule, const matrix_f& matrix,
                                    argb_color color)
{
    // Needs ready() to be true and i from 0 to count() - 1. An empty result means the path or the
    // paint could not be made.
    image.clear();
    std::unique_ptr<path_handle> path(lineup->builder().create_path(polygon));
    std::unique_ptr<paint_handle> paint(lineup->builder().create_paint(color));
    if (!path || !paint) return {};
    fillers[i]->fill(lineup->target(), *path, *paint, rule, matrix);
    lineup->target().flush();
    return image.coverage_map();
}

std::vector<first_run_image> first_run_images()
{
    std::vector<first_run_image> out;
    guarded_bgra_image image(640, 480);
    const filler_descriptor* all[multi_max_parts];
    int32_t count = 0;
    if (!every_filler(all, count)) return out;
    filler_lineup* lineup = filler_lineup::create(image.view(), all, count);
    if (!lineup) return out;
    filler** fillers = nullptr;
    char** names = nullptr;
    if (!lineup->take_fillers(fillers, names)) {
        delete lineup;
        return out;
    }
    bool taken = false;
    benchmark_suite* suite =
        build_polygon_suite(lineup->builder(), fillers, names, count, &taken);
    if (!suite) {
        // taken tells whether the failed build already took over the fillers and names; releasing
        // them here as well would free them twice.
        if (!taken) release_filler_list(fillers, names, count);
        delete lineup;
        return out;
    }
    suite->scale = 2.0f;
    suite->iteration_limit = 0; // one run per slot: the first
    for (int32_t s = 0; s < suite->slot_count(); ++s) {
        image.clear();
        suite->run_step(lineup->target());
        out.push_back({suite->slot_filler_name(suite->current),
                       suite->slot_test_name(suite->current), image.coverage_map()});
    }
    delete suite;
    delete lineup;
    return out;
}
