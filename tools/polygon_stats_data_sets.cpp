/*
 * Ties each polygon array to its printed name and the number that selects its figure rows.
 */
#include "tools/polygon_stats_data_sets.h"

#include "polygons/polygon_data.h"

const data_set data_sets[data_set_count] = {
    {1, "polygon_1_points", polygon_1_points, polygon_1_vertex_count},
    {2, "polygon_2_points", polygon_2_points, polygon_2_vertex_count},
    {3, "polygon_3_points", polygon_3_points, polygon_3_vertex_count},
};
