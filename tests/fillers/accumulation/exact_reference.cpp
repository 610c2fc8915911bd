/*
 * Runs the exact filler once on a fuzz case and returns the per-pixel coverage the filler kept,
 * not the painted pixels, which are dropped on return.
 */
#include "exact_reference.h"

#include <cstdint>
#include <memory>

#include "fillers/exact/exact_filler.h"
#include "fillers/exact/exact_render_target.h"
#include "fillers/exact/exact_shape_builder.h"

std::vector<double> exact_coverage_of(const fuzz_case& c, fill_rule rule)
{
    exact_filler filler;
    exact_shape_builder builder;
    polygon_record p(c.rings);
    std::unique_ptr<path_handle> path(builder.create_path(p.record));
    std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * 4, 255);
    exact_render_target target(pixels.data(), c.width, c.height, 4 * c.width);
    if (!path || !paint) return {};
    filler.fill(target, *path, *paint, rule, c.matrix);
    if (filler.fill_failed() || !filler.coverage()) return {};
    // Copied into a vector because the filler is local to this call.
    return std::vector<double>(filler.coverage(),
                               filler.coverage() + size_t(c.width) * c.height);
}
