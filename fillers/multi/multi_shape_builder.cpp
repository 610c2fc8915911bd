/*
 * Fans each call out to the borrowed part builders in index order, so slot i of a composite comes
 * from builder i, and a multi_filler with index i reads that slot.
 */
#include "fillers/multi/multi_shape_builder.h"

#include <new>

multi_shape_builder::multi_shape_builder(shape_builder* const* builders, int32_t count)
{
    // With 14 builders part_count is 12, which keeps every loop here inside the fixed arrays.
    part_count = count < multi_max_parts ? count : multi_max_parts;
    for (int32_t i = 0; i < part_count; ++i) parts[i] = builders[i];
}

void multi_shape_builder::begin()
{
    for (int32_t i = 0; i < part_count; ++i) parts[i]->begin();
}

void multi_shape_builder::end()
{
    for (int32_t i = 0; i < part_count; ++i) parts[i]->end();
}

path_handle* multi_shape_builder::create_path(const polygon_f& polygon)
{
    multi_path* path = new (std::nothrow) multi_path;
    if (!path) return nullptr;
    for (int32_t i = 0; i < part_count; ++i) {
        path->parts[i] = parts[i]->create_path(polygon);
        // multi_filler::fill dereferences its slot unchecked, so a composite with a gap is not
        // handed out.
        if (!path->parts[i]) {
            delete path; // deletes the parts made so far
            return nullptr;
        }
    }
    return path;
}

paint_handle* multi_shape_builder::create_paint(argb_color color)
{
    multi_paint* paint = new (std::nothrow) multi_paint;
    if (!paint) return nullptr;
    for (int32_t i = 0; i < part_count; ++i) {
        paint->parts[i] = parts[i]->create_paint(color);
        if (!paint->parts[i]) {
            // Slots not reached yet are still null, and deleting null does nothing.
            delete paint;
            return nullptr;
        }
    }
    return paint;
}
