// accumulation_path: the accumulation filler's path handle, one polygon as
// the builder received it, in pixels (x right, y down), laid out for the
// edge walk: x and y in separate arrays, and each contour followed by a
// copy of its first point, so that edge i of a contour always runs from
// point i to point i + 1. Nothing here depends on a matrix or a rule.
//
// Made by accumulation_shape_builder::create_path, owned by the test_case
// that holds it and deleted through path_handle's virtual destructor. Owns
// its arrays. Contour c occupies points [contour_ends[c - 1], contour_ends[c])
// (0 for c = 0), its closing copy included.
#ifndef FILLERS_ACCUMULATION_ACCUMULATION_PATH_H
#define FILLERS_ACCUMULATION_ACCUMULATION_PATH_H

#include <cstdint>

#include "harness/interfaces.h"

class accumulation_path final : public path_handle
{
public:
    accumulation_path() = default;
    accumulation_path(const accumulation_path&) = delete;
    accumulation_path& operator=(const accumulation_path&) = delete;
    ~accumulation_path() override
    {
        delete[] xs;
        delete[] ys;
        delete[] contour_ends;
    }

    float* xs = nullptr;
    float* ys = nullptr;
    int32_t* contour_ends = nullptr; // one past each contour's closing copy
    int32_t point_count = 0;         // closing copies included
    int32_t contour_count = 0;       // contours with at least one point
    // Largest |x| and |y| of any point (infinite or NaN when a point is):
    // with the matrix they bound every mapped point before it is mapped.
    float reach_x = 0.0f, reach_y = 0.0f;
    // The box of the points (meaningful where reach_x and reach_y are finite):
    // under the matrix it bounds where the mapped points can be.
    float x_low = 0.0f, y_low = 0.0f, x_high = 0.0f, y_high = 0.0f;
};

#endif
