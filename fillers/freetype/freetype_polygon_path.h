// freetype_polygon_path: the FreeType filler's path handle, one polygon as
// given, in float pixels, x right, y down: each fill transforms it and rounds
// once to FreeType's 26.6.
//
// Made by freetype_shape_builder::create_path, owned by the test_case that
// holds it and deleted through path_handle's virtual destructor. Owns its
// arrays. Points are packed contour after contour; contour c ends at point
// contour_ends[c] (inclusive), as in an FT_Outline, but counted in 32 bits:
// a polygon may hold more points than one FT_Outline can.
#ifndef FILLERS_FREETYPE_FREETYPE_POLYGON_PATH_H
#define FILLERS_FREETYPE_FREETYPE_POLYGON_PATH_H

#include <cstdint>

#include "harness/geometry.h"
#include "harness/interfaces.h"

class freetype_polygon_path final : public path_handle
{
public:
    freetype_polygon_path() = default;
    freetype_polygon_path(const freetype_polygon_path&) = delete;
    freetype_polygon_path& operator=(const freetype_polygon_path&) = delete;
    ~freetype_polygon_path() override
    {
        delete[] points;
        delete[] contour_ends;
    }

    point_f* points = nullptr;
    int32_t* contour_ends = nullptr;
    int32_t point_count = 0;
    int32_t contour_count = 0; // contours with at least one point
};

#endif
