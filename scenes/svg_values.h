// Attribute values of SVG parsed by SVG++'s parsers, behind plain functions
// so that its Boost.Spirit templates compile in one source file only.
//
// Every function returns false when the text does not parse as a whole, or
// holds a byte above 127 (see ascii() in the source); what
// it wrote to its output is then unspecified unless said otherwise. Numbers
// come back as the text says, not checked for being finite: the caller
// checks geometry once, after transforming.
#ifndef SCENES_SVG_VALUES_H
#define SCENES_SVG_VALUES_H

#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A colour of SVG: black, 0xRRGGBB, or the element's `color` property.
struct svg_color
{
    enum kind_type { rgb, current_color, inherit };
    kind_type kind = rgb;
    uint32_t value = 0; // 0xRRGGBB when kind is rgb
};

// A value of `fill` or `stroke`.
struct svg_paint
{
    enum kind_type { none, solid, url, inherit };
    kind_type kind = none;
    svg_color color;       // when kind is solid
    std::string reference; // when kind is url: the id without '#' (empty when not local)
    // The colour after the reference, drawn when it leads nowhere.
    enum fallback_type { no_fallback, fallback_none, fallback_solid };
    fallback_type fallback = no_fallback;
    svg_color fallback_color;
};

// Where percentages and font-relative units of a length are measured.
struct svg_length_frame
{
    double viewport_width = 100;  // [user units]
    double viewport_height = 100; // [user units]
};

// The axis a length lies along: percentages of the viewport's width, its
// height, or its diagonal over sqrt(2).
enum class svg_axis { x, y, other };

struct svg_aspect
{
    enum align_type { none, min, mid, max };
    align_type align_x = mid;
    align_type align_y = mid;
    bool slice = false; // slice covers the viewport; meet fits inside it
};

bool parse_svg_number(const std::string& text, double& out);
// Lengths in user units: px and plain numbers as they are, absolute units at
// 96 per inch, em as 16 and ex as 8 (no fonts are read).
bool parse_svg_length(const std::string& text, svg_axis axis, const svg_length_frame& frame,
                      double& out);
// A comma or space separated list of lengths (stroke-dasharray).
bool parse_svg_length_list(const std::string& text, const svg_length_frame& frame,
                           std::vector<double>& out);
bool parse_svg_color(const std::string& text, svg_color& out);
bool parse_svg_paint(const std::string& text, svg_paint& out);
// The whole list joined into one matrix.
bool parse_svg_transform(const std::string& text, agg::trans_affine& out);
// Appends the path to out in user units, absolute coordinates, curves kept
// as curves (arcs as AGG's cubic arcs). On a syntax error the commands before
// it stay in out, as SVG draws a path up to its first error.
bool parse_svg_path_data(const std::string& text, agg::path_storage& out);
// x, y pairs; on a syntax error the pairs before it stay in out.
bool parse_svg_points(const std::string& text, std::vector<double>& out);
// min-x, min-y, width, height.
bool parse_svg_view_box(const std::string& text, double out[4]);
bool parse_svg_aspect(const std::string& text, svg_aspect& out);
// The declarations of a style attribute, "name: value; ...", in order.
std::vector<std::pair<std::string, std::string>> parse_svg_style(const std::string& text);

#endif
