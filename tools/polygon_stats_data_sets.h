// The three built-in data sets as the statistics tool sees them.
#ifndef TOOLS_POLYGON_STATS_DATA_SETS_H
#define TOOLS_POLYGON_STATS_DATA_SETS_H

#include <cstdint>

#include "harness/geometry.h"

struct data_set
{
    int32_t number; // 1 to 3, as in the figure table
    const char* name;
    const point_f* points;
    int32_t vertex_count; // the array's size, as its generated file defines it
};

constexpr int32_t data_set_count = 3;
extern const data_set data_sets[data_set_count];

#endif
