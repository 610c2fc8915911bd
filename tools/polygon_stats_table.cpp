/*
 * Holds the target figures for the data sets and the code that looks up, judges and prints them.
 * Each row names a figure, a parameter, a target and a tolerance; measure_figure picks the
 * matching value out of a finished polygon_stats, and figure_passes compares it with the target.
 * The format functions turn row, value and tolerance into table text. A figure that cannot be
 * supplied travels through all of this as NaN, which fails the comparison and prints as n/a.
 */
#include "tools/polygon_stats_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "polygons/polygon_data.h"

namespace {

typedef figure_id f;
typedef tolerance_kind t;

// The second slot is filler: size 1 keeps the comparison and the printing from reading it.
constexpr figure_value one(double a)
{
    return {{a, 0.0}, 1};
}
constexpr figure_value two(double a, double b)
{
    return {{a, b}, 2};
}
// Coordinates are compared as the floats the data holds.
constexpr figure_value pt(float a, float b)
{
    return {{a, b}, 2};
}

// Half an order of magnitude either way: "the right order of magnitude".
constexpr double magnitude = 3.1622776601683795;
// Depths the table gives as 0 must round to 0.
constexpr double rounds_to_zero = 0.5;

} // namespace

// Fields in order: data set, figure, parameter, target, tolerance kind, allowance. What the
// parameter means depends on the figure: a vertex index (negative from the end), an outline index,
// a winding depth, a distance in edges, a length limit or an iteration; figures without one carry
// 0. Rows print in this order. A target of 0 needs exact, absolute or below: relative would leave
// no margin, and factor could not pass, because it asks for v > 0 and v <= 0 at once.
const figure_row figure_rows[] = {
    {1, f::closed_ring, 0, one(1), t::exact, 0},
    {1, f::vertex, 0, pt(107.89309f, 103.84193f), t::exact, 0},
    {1, f::vertex, 1, pt(106.908714f, 104.92005f), t::exact, 0},
    {1, f::vertex, 2, pt(106.60508f, 105.20172f), t::exact, 0},
    {1, f::vertex, -2, pt(409.90625f, 58.84375f), t::exact, 0},
    {1, f::vertex, -1, pt(107.89309f, 103.84193f), t::exact, 0},
    {1, f::x_range, 0, pt(3.78125f, 414.90625f), t::exact, 0},
    {1, f::y_range, 0, pt(2.34375f, 120.4375f), t::exact, 0},
    {1, f::outline_count, 0, one(22), t::exact, 0},
    {1, f::outline_vertices_min, 0, one(23), t::exact, 0},
    {1, f::outline_vertices_max, 0, one(97), t::exact, 0},
    {1, f::first_vertex_visits, 0, one(23), t::exact, 0},
    {1, f::distinct_positions, 0, one(1274), t::exact, 0},
    {1, f::repeated_vertices, 0, one(0), t::exact, 0},
    {1, f::spikes, 0, one(0), t::exact, 0},
    {1, f::merged_vertices, 0, one(1174), t::relative, 0.10},
    {1, f::median_edge, 0, one(3.5), t::relative, 0.25},
    {1, f::longest_edge, 0, one(308), t::relative, 0.05},
    {1, f::longest_edge_is_bridge, 0, one(1), t::exact, 0},
    {1, f::crossings, 0, one(1082), t::relative, 0.20},
    {1, f::crossings_with_bridge, 0, one(842), t::relative, 0.20},
    {1, f::depth_area, 1, one(10932), t::relative, 0.10},
    {1, f::depth_area, 2, one(639), t::relative, 0.20},
    {1, f::depth_area, 3, one(15), t::factor, magnitude},
    {1, f::depth_area, 4, one(0), t::absolute, rounds_to_zero},
    {1, f::opposite_area, 0, one(0), t::below, 1.0},
    {1, f::non_zero_area, 0, one(11590), t::relative, 0.08},
    {1, f::even_odd_area, 0, one(10950), t::relative, 0.08},
    {1, f::shoelace_sign, 0, one(1), t::exact, 0},
    {1, f::stroke_width, 0, one(4.7), t::relative, 0.15},
    {1, f::box_x, 0, two(8.8, 419.9), t::absolute, 0.5},
    {1, f::box_y, 0, two(7.3, 125.4), t::absolute, 0.5},
    {1, f::box_x, 200, two(38.3, 443.1), t::absolute, 0.5},
    {1, f::box_y, 200, two(33.4, 172.0), t::absolute, 0.5},

    {2, f::closed_ring, 0, one(1), t::exact, 0},
    {2, f::vertex, 0, pt(44.02303f, 97.70347f), t::exact, 0},
    {2, f::vertex, 1, pt(44.02923f, 97.702225f), t::exact, 0},
    {2, f::vertex, 2, pt(44.029217f, 97.702225f), t::exact, 0},
    {2, f::vertex, -2, pt(44.18491f, 98.69028f), t::exact, 0},
    {2, f::vertex, -1, pt(44.02303f, 97.70347f), t::exact, 0},
    {2, f::x_range, 0, pt(30.593107f, 70.99947f), t::exact, 0},
    {2, f::y_range, 0, pt(70.00009f, 99.39899f), t::exact, 0},
    {2, f::outline_count, 0, one(2), t::exact, 0},
    {2, f::outline_vertices, 0, one(7723), t::exact, 0},
    {2, f::outline_vertices, 1, one(7720), t::exact, 0},
    {2, f::first_vertex_visits, 0, one(3), t::exact, 0},
    {2, f::distinct_positions, 0, one(13653), t::exact, 0},
    {2, f::repeated_vertices, 0, one(1787), t::exact, 0},
    {2, f::spikes, 0, one(1), t::exact, 0},
    {2, f::merged_vertices, 0, one(2726), t::relative, 0.10},
    // A factor of 4, not 3: with 89 % of the vertices in runs of three
    // points pairwise under 1e-5 px apart, and 1787 of those in-run edges of
    // zero length, more than half of the 13656 non-zero edges are in-run
    // edges shorter than 1e-5 px, so the median cannot reach 1e-5 px while
    // the run share stays within its own bounds (0.84 or more).
    {2, f::median_edge, 0, one(0.00003), t::factor, 4.0},
    {2, f::longest_edge, 0, one(1.0), t::relative, 0.05},
    {2, f::longest_edge_is_bridge, 0, one(1), t::exact, 0},
    {2, f::crossings, 0, one(1180), t::relative, 0.20},
    {2, f::crossings_within, 5, one(1096), t::relative, 0.20},
    {2, f::depth_area, 1, one(248), t::relative, 0.10},
    {2, f::depth_area, 2, one(23), t::relative, 0.20},
    {2, f::depth_area, 3, one(2.8), t::factor, magnitude},
    {2, f::depth_area, 4, one(0.9), t::factor, magnitude},
    {2, f::opposite_area, 0, one(0), t::below, 1.0},
    {2, f::non_zero_area, 0, one(275), t::relative, 0.08},
    {2, f::even_odd_area, 0, one(251), t::relative, 0.08},
    {2, f::shoelace_sign, 0, one(1), t::exact, 0},
    {2, f::stroke_width, 0, one(1.0), t::relative, 0.15},
    {2, f::triple_share, 0, one(0.89), t::absolute, 0.05},
    {2, f::short_edge_share, 0.001, one(0.60), t::absolute, 0.08},
    {2, f::box_x, 0, two(35.6, 76.0), t::absolute, 0.5},
    {2, f::box_y, 0, two(75.0, 104.4), t::absolute, 0.5},
    {2, f::box_x, 200, two(60.3, 101.7), t::absolute, 0.5},
    {2, f::box_y, 200, two(62.6, 92.4), t::absolute, 0.5},

    {3, f::closed_ring, 0, one(1), t::exact, 0},
    {3, f::vertex, 0, pt(250.51938f, 525.0f), t::exact, 0},
    {3, f::vertex, 1, pt(249.50748f, 510.10995f), t::exact, 0},
    {3, f::vertex, 2, pt(246.77786f, 479.66205f), t::exact, 0},
    {3, f::vertex, -2, pt(267.869f, 525.0f), t::exact, 0},
    {3, f::vertex, -1, pt(250.51938f, 525.0f), t::exact, 0},
    {3, f::x_range, 0, pt(26.617592f, 576.3926f), t::exact, 0},
    {3, f::y_range, 0, pt(55.440834f, 525.0f), t::exact, 0},
    {3, f::outline_count, 0, one(1), t::exact, 0},
    {3, f::outline_vertices, 0, one(polygon_3_vertex_count), t::exact, 0},
    {3, f::first_vertex_visits, 0, one(2), t::exact, 0},
    {3, f::distinct_positions, 0, one(95388), t::exact, 0},
    {3, f::repeated_vertices, 0, one(662), t::exact, 0},
    {3, f::spikes, 0, one(6080), t::exact, 0},
    {3, f::merged_vertices, 0, one(5550), t::relative, 0.10},
    {3, f::median_edge, 0, one(0.01), t::factor, 2.0},
    {3, f::longest_edge, 0, one(283), t::relative, 0.05},
    {3, f::crossings, 0, one(145983), t::relative, 0.20},
    {3, f::crossings_beyond, 1000, one(152), t::relative, 0.20},
    {3, f::depth_area, 1, one(75547), t::relative, 0.10},
    {3, f::depth_area, 2, one(12942), t::relative, 0.20},
    {3, f::depth_area, 3, one(1419), t::relative, 0.25},
    {3, f::depth_area, 4, one(384), t::relative, 0.40},
    {3, f::opposite_area, 0, one(0), t::below, 1.0},
    {3, f::non_zero_area, 0, one(90290), t::relative, 0.08},
    {3, f::even_odd_area, 0, one(76970), t::relative, 0.08},
    {3, f::shoelace_sign, 0, one(1), t::exact, 0},
    {3, f::stroke_width, 0, one(14), t::relative, 0.15},
    {3, f::short_edge_share, 0.01, one(0.5), t::absolute, 0.1},
    {3, f::box_x, 0, two(31.6, 581.4), t::absolute, 0.5},
    {3, f::box_y, 0, two(60.4, 530.0), t::absolute, 0.5},
    {3, f::box_x, 200, two(34.4, 580.0), t::absolute, 0.5},
    {3, f::box_y, 200, two(73.1, 595.3), t::absolute, 0.5},
    {3, f::covered_outside, 0, one(5700), t::relative, 0.20},
    {3, f::covered_outside, 200, one(12900), t::relative, 0.20},
};

// Derived from the array, so a new row is picked up without a second edit.
const int32_t figure_row_count = int32_t(sizeof(figure_rows) / sizeof(figure_rows[0]));

namespace {

// Finds the placement measured at exactly this iteration, or null when there is none. The pointer
// leads into s and is valid only as long as s is. Comparing int32_t with double is exact here,
// since a double holds each int32_t value.
const placement_stats* placement_at(const polygon_stats& s, double iteration)
{
    for (const placement_stats& p : s.placements)
        if (p.iteration == iteration) return &p;
    return nullptr;
}

// Figures that are floats taken straight from the ring. They print in shortest form, so that a
// mismatch under the exact tolerance shows up in the digits.
bool is_coordinate(figure_id id)
{
    return id == f::vertex || id == f::x_range || id == f::y_range;
}

// Figures that are whole numbers and print without decimals. An integer figure missing from this
// list still measures correctly but prints as a general number: 1274 would appear as 1274.0.
bool is_count(figure_id id)
{
    switch (id) {
    case f::vertex_count:
    case f::closed_ring:
    case f::outline_count:
    case f::outline_vertices:
    case f::outline_vertices_min:
    case f::outline_vertices_max:
    case f::first_vertex_visits:
    case f::distinct_positions:
    case f::repeated_vertices:
    case f::spikes:
    case f::merged_vertices:
    case f::longest_edge_is_bridge:
    case f::crossings:
    case f::crossings_with_bridge:
    case f::crossings_within:
    case f::crossings_beyond:
    case f::shoelace_sign:
        return true;
    default:
        return false;
    }
}

// Gives the fewest digits that read back as the same float, such as 107.89309. Narrowing v loses
// nothing for coordinates, because pt widened them from float in the first place.
std::string shortest_float(double v)
{
    char buf[32];
    // to_chars writes no terminating zero, so the string's length has to come from r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, float(v));
    return std::string(buf, r.ptr);
}

// format must consume exactly one double. Text beyond 63 characters is cut off, not written past
// the buffer.
std::string printf_string(const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The order of the tests matters: NaN is caught before a number format sees it, and coordinates
// and counts are settled before the size of the value is looked at. Among the remaining figures,
// 10932.41 prints as 10932.4 and 0.00003 as 3e-05.
std::string format_number(figure_id id, double v)
{
    if (std::isnan(v)) return "n/a";
    if (is_coordinate(id)) return shortest_float(v);
    if (is_count(id)) return printf_string("%.0f", v);
    if (id == f::box_x || id == f::box_y) return printf_string("%.2f", v);
    if (std::fabs(v) >= 100.0) return printf_string("%.1f", v);
    return printf_string("%.4g", v);
}

} // namespace

// Looks the row's figure up in s without measuring anything anew. The number of values returned
// has to match the row's target even when the figure is unavailable, because figure_passes rejects
// a difference in size and the printing goes by it.
figure_value measure_figure(const figure_row& row, const polygon_stats& s)
{
    const ring_structure& r = s.structure;
    const int32_t n = s.vertex_count;
    const double nan = NAN;
    // Right for indices, depths and distances only. The cast turns 0.001 into 0, so the length
    // limits and the iterations below read row.param itself.
    const int32_t param = int32_t(row.param);
    switch (row.id) {
    case f::vertex_count:
        return one(n);
    case f::closed_ring:
        return one(r.closed ? 1 : 0);
    case f::vertex: {
        // -1 is the last vertex and -2 the one before it: with n = 100, -2 becomes 98. A ring too
        // short for the index ends up outside 0 .. n - 1 and gives NaN.
        const int32_t k = param < 0 ? n + param : param;
        if (k < 0 || k >= n || !s.points) return two(nan, nan);
        return pt(s.points[k].x, s.points[k].y);
    }
    case f::x_range:
        return pt(s.x_min, s.x_max);
    case f::y_range:
        return pt(s.y_min, s.y_max);
    case f::outline_count:
        // After a parse that broke off, the list holds just the outlines before the break, so its
        // size would be a misleading count; NaN makes the row fail instead.
        return one(r.chained ? double(r.outline_vertices.size()) : nan);
    case f::outline_vertices:
        return one(r.chained && param < int32_t(r.outline_vertices.size())
                       ? double(r.outline_vertices[param])
                       : nan);
    case f::outline_vertices_min:
    case f::outline_vertices_max: {
        // The scan below starts from element 0, so an empty list has to leave here.
        if (!r.chained || r.outline_vertices.empty()) return one(nan);
        int32_t lo = r.outline_vertices[0], hi = lo;
        for (int32_t v : r.outline_vertices) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // One scan finds both extremes; the row's figure decides which of them is returned.
        return one(row.id == f::outline_vertices_min ? lo : hi);
    }
    case f::first_vertex_visits:
        return one(r.first_vertex_visits);
    case f::distinct_positions:
        return one(r.distinct_positions);
    case f::repeated_vertices:
        return one(r.repeated_vertices);
    case f::spikes:
        return one(r.spikes);
    case f::merged_vertices:
        return one(s.merged_vertices);
    case f::median_edge:
        return one(s.edges.median_non_zero);
    case f::longest_edge:
        return one(s.edges.longest);
    case f::longest_edge_is_bridge:
        // longest_edge stays -1 when no longest edge was found, so it is tested before it is used
        // as an index. That case reports 0, not NaN. bridge needs one flag per edge here.
        return one(s.edges.longest_edge >= 0 && r.bridge[s.edges.longest_edge] ? 1 : 0);
    case f::crossings:
        return one(double(s.crossings.pairs));
    case f::crossings_with_bridge:
        return one(double(s.crossings.with_bridge));
    case f::crossings_within:
    case f::crossings_beyond: {
        // -1 marks a distance that has no tally; a real tally is never negative. Only 5 and 1000
        // are counted, so a row with another distance gets NaN until count_crossings keeps a tally
        // for it.
        int64_t within = -1;
        if (param == 5)
            within = s.crossings.within_5;
        else if (param == 1000)
            within = s.crossings.within_1000;
        if (within < 0) return one(nan);
        // The far pairs are what remains of the total: 145983 pairs with 145831 of them within
        // 1000 edges leave 152 beyond.
        return one(
            double(row.id == f::crossings_within ? within : s.crossings.pairs - within));
    }
    case f::depth_area:
        return one(s.areas.at_depth(param));
    case f::opposite_area:
        return one(s.areas.opposite);
    case f::non_zero_area:
        return one(s.areas.non_zero);
    case f::even_odd_area:
        return one(s.areas.even_odd);
    case f::shoelace_sign:
        // Reduces the sum to 1, -1 or 0, so that the rows can test the ring's direction without
        // fixing a value for its area.
        return one(s.shoelace > 0 ? 1 : (s.shoelace < 0 ? -1 : 0));
    case f::stroke_width:
        return one(s.width);
    case f::triple_share:
        return one(s.triple_share);
    case f::short_edge_share:
        // Comparing doubles with == works because the row and this line spell the same literal. A
        // new limit needs its own field in polygon_stats and its own line here.
        if (row.param == 0.001) return one(s.edges_below_0_001);
        if (row.param == 0.01) return one(s.edges_below_0_01);
        return one(nan);
    case f::box_x:
    case f::box_y:
    case f::covered_outside: {
        const placement_stats* p = placement_at(s, row.param);
        // Boxes answer with two values and the covered area with one, so a missing placement keeps
        // the size its target has.
        if (!p) return row.id == f::covered_outside ? one(nan) : two(nan, nan);
        if (row.id == f::box_x) return two(p->box.x0, p->box.x1);
        if (row.id == f::box_y) return two(p->box.y0, p->box.y1);
        return one(p->covered_outside);
    }
    }
    // Reached when no case handles the figure; the NaN makes such a row fail instead of passing
    // unnoticed.
    return one(nan);
}

// Each value has to pass by itself under the row's one tolerance, so a range fails as soon as
// either end is off.
bool figure_passes(const figure_row& row, const figure_value& m)
{
    if (m.size != row.target.size) return false;
    for (int32_t i = 0; i < m.size; ++i) {
        const double v = m.v[i], target = row.target.v[i], a = row.allowance;
        // NaN stands for a figure that could not be supplied, and fails under every kind of
        // tolerance.
        if (std::isnan(v)) return false;
        bool ok = false;
        switch (row.tolerance) {
        case t::exact:
            // Plain equality is enough: these figures are whole numbers, or floats widened to
            // double without loss on both sides.
            ok = v == target;
            break;
        case t::relative:
            // The allowance is a fraction of the target: 1174 with 0.10 accepts 1056.6 to 1291.4.
            ok = std::fabs(v - target) <= a * std::fabs(target);
            break;
        case t::factor:
            // The allowance divides and multiplies the target, so the margin is even in ratio: 15
            // with 3.162 accepts about 4.74 to 47.4. Zero and negative values fail whatever the
            // target.
            ok = v > 0 && v >= target / a && v <= target * a;
            break;
        case t::absolute:
            // The allowance is in the figure's own unit: a box edge at 8.8 with 0.5 accepts 8.3 to
            // 9.3.
            ok = std::fabs(v - target) <= a;
            break;
        case t::below:
            // Here the allowance is itself the strict upper limit; the target is printed but plays
            // no part.
            ok = v < a;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Builds the label in the first column. Vertices and outlines are indexed from 0 in the rows but
// named from 1, so parameter 0 reads as vertex 1. The 0.1 px and 1e-5 px in two of the labels are
// fixed text, not taken from the row, and have to be kept in step with the distances the
// measurement uses.
std::string figure_name(const figure_row& row)
{
    const int32_t p = int32_t(row.param);
    const std::string n = std::to_string(p);
    switch (row.id) {
    case f::vertex_count:
        return "vertices";
    case f::closed_ring:
        return "closed ring (1 = yes)";
    case f::vertex:
        if (p == -1) return "last vertex";
        if (p == -2) return "second-last vertex";
        return "vertex " + std::to_string(p + 1);
    case f::x_range:
        return "x range";
    case f::y_range:
        return "y range";
    case f::outline_count:
        return "outlines chained through vertex 1";
    case f::outline_vertices:
        return "vertices in outline " + std::to_string(p + 1);
    case f::outline_vertices_min:
        return "vertices in smallest outline";
    case f::outline_vertices_max:
        return "vertices in largest outline";
    case f::first_vertex_visits:
        return "visits to vertex 1's position";
    case f::distinct_positions:
        return "distinct positions";
    case f::repeated_vertices:
        return "consecutive repeated vertices";
    case f::spikes:
        return "spikes";
    case f::merged_vertices:
        return "vertices after merging < 0.1 px";
    case f::median_edge:
        return "median non-zero edge (px)";
    case f::longest_edge:
        return "longest edge (px)";
    case f::longest_edge_is_bridge:
        return "longest edge is a bridge (1 = yes)";
    case f::crossings:
        return "crossing edge pairs";
    case f::crossings_with_bridge:
        return "crossings involving a bridge";
    case f::crossings_within:
        return "crossings <= " + n + " edges apart";
    case f::crossings_beyond:
        return "crossings > " + n + " edges apart";
    case f::depth_area:
        return "area at depth " + n + " (px^2)";
    case f::opposite_area:
        return "area of opposite sign (px^2)";
    case f::non_zero_area:
        return "area under non-zero (px^2)";
    case f::even_odd_area:
        return "area under even-odd (px^2)";
    case f::shoelace_sign:
        return "shoelace sum sign";
    case f::stroke_width:
        return "stroke width (px)";
    case f::triple_share:
        return "share of vertices in triples < 1e-5 px";
    case f::short_edge_share:
        // Passing median_edge selects the general number format, as it is neither a coordinate, a
        // count nor a box figure. The limit comes from row.param because n, cut to an integer,
        // would read 0.
        return "share of edges < " + format_number(f::median_edge, row.param) + " px";
    case f::box_x:
        return "box x at iteration " + n;
    case f::box_y:
        return "box y at iteration " + n;
    case f::covered_outside:
        return "area outside image at iteration " + n + " (px^2)";
    }
    return "?";
}

// Serves measured values and targets alike, so both columns read the same way: a vertex as
// (107.89309, 103.84193), a range as 3.78125 to 414.90625, and a missing range as n/a to n/a.
std::string format_figure_value(const figure_row& row, const figure_value& value)
{
    if (value.size == 1) return format_number(row.id, value.v[0]);
    const char* sep = (row.id == f::vertex) ? ", " : " to ";
    std::string s =
        format_number(row.id, value.v[0]) + sep + format_number(row.id, value.v[1]);
    return row.id == f::vertex ? "(" + s + ")" : s;
}

// Shows the allowance in the form figure_passes applies it.
std::string format_tolerance(const figure_row& row)
{
    switch (row.tolerance) {
    case t::exact:
        return "exact";
    case t::relative:
        // Turns the fraction into a percentage, 0.08 into +-8%; %g also hides rounding noise left
        // by the multiplication.
        return "+-" + printf_string("%g", row.allowance * 100.0) + "%";
    case t::factor:
        // Three digits are enough for display: the half order of magnitude appears as x/ 3.16,
        // while the comparison uses the full value.
        return "x/ " + printf_string("%.3g", row.allowance);
    case t::absolute:
        return "+-" + printf_string("%g", row.allowance);
    case t::below:
        return "< " + printf_string("%g", row.allowance);
    }
    return "?";
}
