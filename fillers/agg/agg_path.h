// agg_path: the AGG filler's path handle, an index into the filler's shared
// path store (agg_filler::store()).
//
// Made by agg_shape_builder::create_path, owned by the test_case that holds it
// and deleted through path_handle's virtual destructor. It owns no vertices:
// they stay in the store until the filler is destroyed.
#ifndef FILLERS_AGG_AGG_PATH_H
#define FILLERS_AGG_AGG_PATH_H

#include <cstdint>

#include "harness/interfaces.h"

class agg_path final : public path_handle
{
public:
    // Id of a polygon that stores nothing (no contour with a point). It lies
    // past the end of any store that fits in memory (the store counts its
    // vertices in 32 bits, 17 bytes each), so rewinding there yields a stop at
    // once and a fill draws nothing. Handing out the store's current end
    // instead would alias the next polygon built.
    static constexpr uint32_t empty_path_id = 0xffffffffu;

    explicit agg_path(uint32_t id) : path_id(id) {}

    // Index in the store of this polygon's first move_to: the value
    // start_new_path returned when it was stored, or empty_path_id.
    uint32_t path_id;
};

#endif
