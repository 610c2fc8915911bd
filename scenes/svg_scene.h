// An SVG drawing turned into the harness's shapes: float contours in pixels
// of a width x height image (x right, y down, every contour closed
// implicitly), one ARGB colour and one fill rule per shape.
//
// Everything costly happens once, in load_svg_scene: parsing, fitting the
// view box into the image, flattening curves and arcs, outlining strokes.
// A scene is plain data afterwards and knows no filler.
//
// Input is treated as hostile: every failure is a message naming the file,
// never a crash. The loader opens no file but the one it is given and never
// reaches the network.
#ifndef SCENES_SVG_SCENE_H
#define SCENES_SVG_SCENE_H

#include "harness/geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Curves, arcs, circles and round joins deviate from the true outline by at
// most this much [device pixels], at the scale the view box is fitted at.
constexpr double scene_flattening_tolerance_px = 0.1;
// Every point of a scene lies within this distance of the image origin on
// each axis [device pixels]; a shape with a point beyond, or a non-finite
// one, is skipped and counted.
constexpr double scene_coordinate_bound_px = 1e6;
// Files (and .svgz contents once inflated) above this many bytes are refused
// before parsing. The largest drawing of the clip-art package is 1.7 MB.
constexpr size_t scene_max_file_bytes = size_t(16) << 20;
// Elements nested deeper than this, counting the levels `use` adds, refuse
// the file. libxml2 itself refuses XML nested deeper than 256.
constexpr int scene_max_depth = 512;
// Elements visited, counting each `use` expansion anew; beyond, the file is
// refused (a few `use` levels can multiply a small file a billion times).
constexpr int64_t scene_max_elements = 250000;
// Vertices in one scene; beyond, the file is refused (8 bytes each).
constexpr int64_t scene_max_vertices = 16000000;

// One filled shape: contour_counts[i] points per contour, stored one contour
// after another in points.
struct scene_shape
{
    std::vector<point_f> points;
    std::vector<int32_t> contour_counts;
    argb_color color = 0;
    fill_rule rule = rule_non_zero;
};

// What a load drew, what it drew differently and what it skipped; counts of
// elements unless said otherwise.
struct scene_counts
{
    int64_t shapes = 0;   // shapes in the scene, fills and stroke outlines
    int64_t vertices = 0; // points over all shapes
    int64_t strokes = 0;  // of the shapes, stroke outlines

    // Drawn, but not as the file asks.
    int64_t gradients = 0;    // paints by a gradient, drawn with the mean of its stops
    int64_t patterns = 0;     // paints by a pattern, drawn with one colour found in it
    int64_t dashes_solid = 0; // dash arrays AGG cannot hold or too fine to draw: stroked solid

    // Not drawn.
    int64_t text = 0;         // text elements (and stray tspan, textPath)
    int64_t image = 0;        // raster images
    int64_t filter = 0;       // elements drawn without the filter they ask for
    int64_t mask = 0;         // elements drawn without their mask
    int64_t clip_path = 0;    // elements drawn unclipped
    int64_t unsupported = 0;  // other elements and properties not drawn: style sheets,
                              // animations, foreignObject, markers
    int64_t bad_reference = 0; // use and paint references to nothing, or cycles
    int64_t bad_geometry = 0;  // shapes with a non-finite point or one beyond the bound
    int64_t invalid_value = 0; // attribute values that do not parse, ignored as if absent
    int64_t empty = 0;         // shapes with nothing to fill: no data, zero size, invisible
    int64_t missing_glyphs = 0; // text sets: characters the font lacks, drawn as its missing glyph
};

struct scene
{
    std::string name; // the file's name without its folder
    std::vector<scene_shape> shapes; // in drawing order
    scene_counts counts;
    double load_ms = 0; // reading, parsing and flattening [milliseconds]
};

// Loads path (.svg, or .svgz when it starts as gzip does) fitted into a
// width x height image. On failure returns false, leaves out empty and sets
// error to a one-line message that starts with the file's name, e.g.
// "tiger.svg: malformed XML at line 12: ...".
bool load_svg_scene(const char* path, int width, int height, scene& out, std::string& error);

// The same from bytes in memory; name stands for the file in messages and
// in out.name. Bytes starting with gzip's magic number are inflated first;
// a name ending in ".svgz" requires them to.
bool load_svg_scene_from_memory(const std::string& name, const char* data, size_t size,
                                int width, int height, scene& out, std::string& error);

// One line: "tiger.svg: 304 shapes, 41,280 vertices; skipped 3 text, 1 image;
// 2 gradients drawn flat".
std::string describe_scene(const scene& s);

// The .svg and .svgz files in folder (and its subfolders when recursive),
// sorted by path. False with a message when the folder cannot be read or
// holds none.
bool list_svg_files(const std::string& folder, bool recursive, std::vector<std::string>& paths,
                    std::string& error);

#endif
