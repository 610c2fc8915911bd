/*
 * Measures what the fillers draw against exact coverage, either one chosen shape at a time or as
 * the first run of each suite slot. Both ways collect the table's descriptors, build a lineup over
 * a guarded image and take the fillers out of it; the rig keeps those fillers, while the suite run
 * moves them into the suite. The lineup's builder and target serve all drawing, so the lineup is
 * deleted last.
 */
#include "peer_rig.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "app/filler_table.h"
#include "fillers/exact/exact_coverage.h"
#include "harness/benchmark_suite.h"
#include "harness/owned_names.h"
#include "harness/test_case.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

// Every row of the filler table, in table order; false when the table is
// larger than one composition holds.
bool every_filler(const filler_descriptor** out, int32_t& count)
{
    count = filler_table_size();
    // Checked before the first write, because callers pass arrays of multi_max_parts entries. The
    // count is already stored on failure, so a rig that is not ready can still report a non-zero
    // count().
    if (count > multi_max_parts) return false;
    for (int32_t i = 0; i < count; ++i) out[i] = &filler_table_entry(i);
    return true;
}

} // namespace

peer_rig::peer_rig(int w, int h) : image(w, h)
{
    const filler_descriptor* all[multi_max_parts];
    if (!every_filler(all, filler_count)) return;
    lineup = filler_lineup::create(image.view(), all, filler_count);
    if (lineup) lineup->take_fillers(fillers, names);
}

peer_rig::~peer_rig()
{
    fillers.reset(); // the fillers before the targets they drew into
    names.reset();
    delete lineup;
}

std::vector<uint8_t> peer_rig::draw(int32_t i, const polygon_f& polygon, fill_rule rule,
                                    const matrix_f& matrix, argb_color color)
{
    image.clear();
    // The handles are composites with a part from each filler's builder, so one failing part
    // empties the result even when filler i's own part could be made.
    std::unique_ptr<path_handle> path(lineup->builder().create_path(polygon));
    std::unique_ptr<paint_handle> paint(lineup->builder().create_paint(color));
    if (!path || !paint) return {};
    fillers[i]->fill(lineup->target(), *path, *paint, rule, matrix);
    // Must precede coverage_map, which reads the image; it flushes the part filler i just drew
    // into.
    lineup->target().flush();
    return image.coverage_map();
}

accuracy_figures peer_rig::measure(int32_t i, const polygon_f& polygon, fill_rule rule,
                                   const matrix_f& matrix)
{
    draw(i, polygon, rule, matrix);
    const std::vector<double> exact =
        exact_coverage_of(polygon, rule, matrix, image.width, image.height);
    const agg::rendering_buffer pixels(image.pixels(), unsigned(image.width),
                                       unsigned(image.height), image.stride);
    return exact.empty() ? accuracy_figures() : measure_frame(pixels, exact.data());
}

std::vector<double> exact_coverage_of(const polygon_f& polygon, fill_rule rule,
                                      const matrix_f& m, int width, int height)
{
    std::vector<point_d> points;
    std::vector<int32_t> sizes;
    for (int32_t c = 0; c < polygon.contour_count; ++c) {
        const int32_t n = polygon.vertex_counts[c];
        // A negative count is stored as 0 and adds no points below, which keeps sizes and points
        // in step.
        sizes.push_back(n > 0 ? n : 0);
        for (int32_t j = 0; j < n; ++j) {
            const double x = polygon.contours[c][j].x, y = polygon.contours[c][j].y;
            // Computed in double to keep float rounding out of the reference. With matrix (1, 0,
            // 0, 1, 5, 5), point (10, 20) becomes (15, 25).
            points.push_back({double(m.sx) * x + double(m.shx) * y + double(m.tx),
                              double(m.shy) * x + double(m.sy) * y + double(m.ty)});
        }
    }
    exact_coverage reference;
    if (!reference.compute(points.data(), sizes.data(), int32_t(sizes.size()), width,
                           height, rule))
        return {};
    const double* c = reference.coverage();
    // Null coverage after a successful compute becomes a full map of zeros, since callers take an
    // empty vector for failure.
    return c ? std::vector<double>(c, c + size_t(width) * size_t(height))
             : std::vector<double>(size_t(width) * size_t(height), 0.0);
}

std::vector<first_run_accuracy> first_run_accuracies()
{
    std::vector<first_run_accuracy> out;
    exact_frames exact;
    guarded_bgra_image image(benchmark_image_width, benchmark_image_height);
    if (!exact.compute(0, image.width, image.height)) return out;
    const filler_descriptor* all[multi_max_parts];
    int32_t count = 0;
    if (!every_filler(all, count)) return out;
    filler_lineup* lineup = filler_lineup::create(image.view(), all, count);
    if (!lineup) return out;
    owned_filler_array fillers;
    owned_name_array names;
    benchmark_suite* suite =
        lineup->take_fillers(fillers, names)
            ? build_polygon_suite(lineup->builder(), std::move(fillers), std::move(names),
                                  count)
            : nullptr;
    if (!suite) {
        delete lineup;
        return out;
    }
    suite->scale = polygon_suite_scale;
    suite->iteration_limit = 0; // one run per slot: the first
    const agg::rendering_buffer pixels(image.pixels(), unsigned(image.width),
                                       unsigned(image.height), image.stride);
    for (int32_t s = 0; s < suite->slot_count(); ++s) {
        image.clear();
        suite->run_step(lineup->target());
        // Slots run through all tests of one filler before the next: with six tests, slot 8 is
        // test 2 of filler 1.
        const int32_t t = suite->current % suite->test_count;
        const filler_descriptor& d =
            lineup->descriptor(suite->current / suite->test_count);
        const test_case& tc = *suite->tests[t];
        // The shape count is tested first so that rules[0] is not read for a test without shapes;
        // the first shape's rule stands for the whole test.
        const bool drawn =
            tc.shape_count > 0 && (d.rules & rule_bit(rule_named_by(tc.rules[0]))) != 0;
        out.push_back({d.key, suite->slot_test_name(suite->current),
                       measure_frame(pixels, exact.coverage(t, false)), drawn});
    }
    // The suite holds the fillers, which must go before the lineup's targets.
    delete suite;
    delete lineup;
    return out;
}
