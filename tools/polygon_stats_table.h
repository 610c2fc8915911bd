// The figures every data set must show, with their targets and allowances,
// in one table shared by the command-line tool and the tests.
//
// Each row names a data set (1 to 3), a figure and its parameter (a vertex
// index, a depth, an iteration, a limit), the target, and how far the
// measured value may stray. Exact rows compare with ==: counts as integers,
// coordinates as the 32-bit floats the data holds.
#ifndef TOOLS_POLYGON_STATS_TABLE_H
#define TOOLS_POLYGON_STATS_TABLE_H

#include <cstdint>
#include <string>

#include "tools/polygon_stats.h"

enum class figure_id {
    vertex_count, // vertices measured
    closed_ring,  // 1 when the last vertex repeats the first
    vertex,       // param: index, negative counts from the end
    x_range,      // (minimum, maximum)
    y_range,
    outline_count,
    outline_vertices, // param: outline index from 0
    outline_vertices_min,
    outline_vertices_max,
    first_vertex_visits,
    distinct_positions,
    repeated_vertices,
    spikes,
    merged_vertices, // after merging neighbours closer than 0.1 px
    median_edge,     // px, edges of non-zero length
    longest_edge,    // px
    longest_edge_is_bridge,
    crossings,
    crossings_with_bridge,
    crossings_within, // param: largest index distance
    crossings_beyond, // param: index distance exceeded
    depth_area,       // px², param: depth
    opposite_area,    // px²
    non_zero_area,    // px²
    even_odd_area,    // px²
    shoelace_sign,
    stroke_width,     // px
    triple_share,     // vertices in runs of three within 1e-5 px
    short_edge_share, // param: length limit in px
    box_x,            // (left, right) in px, param: iteration
    box_y,            // (top, bottom) in px, param: iteration
    covered_outside,  // px² outside the image, param: iteration
};

enum class tolerance_kind {
    exact,    // measured == target
    relative, // |measured − target| <= allowance × target
    factor,   // target / allowance <= measured <= target × allowance
    absolute, // |measured − target| <= allowance, per component
    below,    // measured < allowance (target shown for reference)
};

// One or two numbers: (x, y) of a vertex, (from, to) of a range or box.
struct figure_value
{
    double v[2] = {0.0, 0.0};
    int32_t size = 1;
};

struct figure_row
{
    int32_t data_set;
    figure_id id;
    double param;
    figure_value target;
    tolerance_kind tolerance;
    double allowance;
};

extern const figure_row figure_rows[];
extern const int32_t figure_row_count;

figure_value measure_figure(const figure_row& row, const polygon_stats& stats);
bool figure_passes(const figure_row& row, const figure_value& measured);

std::string figure_name(const figure_row& row);
std::string format_figure_value(const figure_row& row, const figure_value& value);
std::string format_tolerance(const figure_row& row);

#endif
