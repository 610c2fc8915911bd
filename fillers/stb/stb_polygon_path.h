// stb_polygon_path: the stb filler's path handle, one polygon as given, in
// float pixels, x right, y down: each fill transforms it.
//
// Made by stb_shape_builder::create_path, owned by the test_case that holds
// it and deleted through path_handle's virtual destructor. Owns its arrays.
// Points are packed contour after contour; contour c has counts[c] points.
#ifndef FILLERS_STB_STB_POLYGON_PATH_H
#define FILLERS_STB_STB_POLYGON_PATH_H

#include <cstdint>

#include "harness/geometry.h"
#include "harness/interfaces.h"

class stb_polygon_path final : public path_handle
{
public:
    stb_polygon_path() = default;
    stb_polygon_path(const stb_polygon_path&) = delete;
    stb_polygon_path& operator=(const stb_polygon_path&) = delete;
    ~stb_polygon_path() override
    {
        delete[] points;
        delete[] counts;
    }

    point_f* points = nullptr;
    int32_t* counts = nullptr;
    int32_t point_count = 0;
    int32_t contour_count = 0; // contours with at least one point
};

#endif
