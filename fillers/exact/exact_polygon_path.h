// exact_polygon_path: the exact filler's path handle, one polygon as rings
// of double points in the harness's pixel units (x right, y down).
//
// Made by exact_shape_builder::create_path, owned by the test_case that
// holds it and deleted through path_handle's virtual destructor. Owns its
// arrays. Rings are packed one after another; ring i has ring_sizes[i] >= 1
// points and is closed implicitly.
#ifndef FILLERS_EXACT_EXACT_POLYGON_PATH_H
#define FILLERS_EXACT_EXACT_POLYGON_PATH_H

#include <cstdint>

#include "fillers/exact/exact_coverage.h"
#include "harness/interfaces.h"

class exact_polygon_path final : public path_handle
{
public:
    exact_polygon_path() = default;
    exact_polygon_path(const exact_polygon_path&) = delete;
    exact_polygon_path& operator=(const exact_polygon_path&) = delete;
    ~exact_polygon_path() override
    {
        delete[] points;
        delete[] ring_sizes;
    }

    point_d* points = nullptr;
    int32_t* ring_sizes = nullptr;
    int32_t point_count = 0;
    int32_t ring_count = 0; // rings with at least one point
};

#endif
