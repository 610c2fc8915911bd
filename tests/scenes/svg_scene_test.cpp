// What a scene draws, checked against geometry computed by hand: view box
// fitting, transforms, use, inherited paint, fill rules, stroke outlines and
// dashes, gradients drawn flat, and what is skipped and counted.
#include "scenes/svg_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

scene load_text(const std::string& body, const std::string& svg_attributes = "")
{
    const std::string text = "<svg xmlns='http://www.w3.org/2000/svg' "
                             "xmlns:xlink='http://www.w3.org/1999/xlink' " +
                             svg_attributes + ">" + body + "</svg>";
    scene s;
    std::string error;
    EXPECT_TRUE(load_svg_scene_from_memory("t.svg", text.data(), text.size(), 640, 480, s, error))
        << error << "\n" << text;
    return s;
}

struct box
{
    double x0, y0, x1, y1;
};

box bounds(const scene_shape& shape)
{
    box b = {1e300, 1e300, -1e300, -1e300};
    for (const point_f& p : shape.points) {
        b.x0 = std::min(b.x0, double(p.x));
        b.y0 = std::min(b.y0, double(p.y));
        b.x1 = std::max(b.x1, double(p.x));
        b.y1 = std::max(b.y1, double(p.y));
    }
    return b;
}

// Each contour's shoelace area [square pixels], positive when it turns
// clockwise on screen (y down).
std::vector<double> signed_areas(const scene_shape& shape)
{
    std::vector<double> areas;
    size_t start = 0;
    for (int32_t n : shape.contour_counts) {
        double a = 0;
        for (int32_t i = 0; i < n; ++i) {
            const point_f& p = shape.points[start + size_t(i)];
            const point_f& q = shape.points[start + size_t((i + 1) % n)];
            a += double(p.x) * q.y - double(q.x) * p.y;
        }
        areas.push_back(a / 2);
        start += size_t(n);
    }
    return areas;
}

// The area of a shape whose contours do not overlap.
double area(const scene_shape& shape)
{
    double total = 0;
    for (double a : signed_areas(shape))
        total += std::fabs(a);
    return total;
}

void expect_box(const scene_shape& shape, box want, const std::string& what)
{
    const box got = bounds(shape);
    const double eps = 1e-3;
    EXPECT_NEAR(got.x0, want.x0, eps) << what;
    EXPECT_NEAR(got.y0, want.y0, eps) << what;
    EXPECT_NEAR(got.x1, want.x1, eps) << what;
    EXPECT_NEAR(got.y1, want.y1, eps) << what;
}

TEST(svg_scene, view_box_and_aspect_fit_a_rect_into_the_image)
{
    struct fit_case
    {
        const char* svg_attributes;
        const char* rect;
        box want; // device pixels, 640 x 480 image
    };
    const fit_case cases[] = {
        // Scale 10, no room left over.
        {"viewBox='0 0 64 48'", "x='1' y='2' width='3' height='4'", {10, 20, 40, 60}},
        // A square view box: scale 4.8, centred by default (xMidYMid meet).
        {"viewBox='0 0 100 100'", "width='100' height='100'", {80, 0, 560, 480}},
        {"viewBox='0 0 100 100' preserveAspectRatio='xMinYMin meet'", "width='100' height='100'",
         {0, 0, 480, 480}},
        {"viewBox='0 0 100 100' preserveAspectRatio='xMaxYMax'", "width='100' height='100'",
         {160, 0, 640, 480}},
        {"viewBox='0 0 100 100' preserveAspectRatio='none'", "width='100' height='100'",
         {0, 0, 640, 480}},
        // Slice covers the image: scale 6.4, 80 px cut above and below.
        {"viewBox='0 0 100 100' preserveAspectRatio='xMidYMid slice'", "width='100' height='100'",
         {0, -80, 640, 560}},
        // A view box not at the origin.
        {"viewBox='-32 -24 64 48'", "x='0' y='0' width='32' height='24'", {320, 240, 640, 480}},
        // No view box: width and height are the extent, fitted the same way.
        {"width='320' height='240'", "x='10' y='10' width='100' height='50'", {20, 20, 220, 120}},
        {"width='2in' height='1.5in'", "x='0' y='0' width='192' height='144'", {0, 0, 640, 480}},
        // Neither: user units are pixels.
        {"", "x='5' y='6' width='7' height='8'", {5, 6, 12, 14}},
        // Percentages of the view box.
        {"viewBox='0 0 64 48'", "x='50%' y='50%' width='25%' height='25%'", {320, 240, 480, 360}},
    };
    for (const fit_case& c : cases) {
        const scene s = load_text(std::string("<rect ") + c.rect + "/>", c.svg_attributes);
        ASSERT_EQ(s.shapes.size(), 1u) << c.svg_attributes;
        ASSERT_EQ(s.shapes[0].contour_counts, std::vector<int32_t>{4}) << c.svg_attributes;
        expect_box(s.shapes[0], c.want, c.svg_attributes);
    }
}

TEST(svg_scene, circles_and_ellipses_lie_within_the_flattening_tolerance)
{
    const double tol = scene_flattening_tolerance_px;
    struct round_case
    {
        const char* element;
        const char* svg_attributes;
        double cx, cy, rx, ry; // device pixels
    };
    const round_case cases[] = {
        {"<circle cx='320' cy='240' r='200'/>", "", 320, 240, 200, 200},
        {"<circle cx='3' cy='3' r='0.5'/>", "", 3, 3, 0.5, 0.5},
        {"<ellipse cx='320' cy='240' rx='300' ry='40'/>", "", 320, 240, 300, 40},
        // A circle of radius 2 user units drawn at scale 100.
        {"<circle cx='3.2' cy='2.4' r='2'/>", "viewBox='0 0 6.4 4.8'", 320, 240, 200, 200},
    };
    for (const round_case& c : cases) {
        const scene s = load_text(c.element, c.svg_attributes);
        ASSERT_EQ(s.shapes.size(), 1u) << c.element;
        const scene_shape& shape = s.shapes[0];
        // Every vertex on the true outline (to float rounding), every chord's
        // middle within the tolerance inside it.
        const size_t n = shape.points.size();
        for (size_t i = 0; i < n; ++i) {
            const point_f p = shape.points[i], q = shape.points[(i + 1) % n];
            const double u = (p.x - c.cx) / c.rx, v = (p.y - c.cy) / c.ry;
            EXPECT_NEAR(u * u + v * v, 1.0, 1e-4) << c.element;
            const double mx = (p.x + q.x) / 2 - c.cx, my = (p.y + q.y) / 2 - c.cy;
            if (c.rx == c.ry) {
                EXPECT_GE(std::hypot(mx, my), c.rx - tol - 1e-4) << c.element;
            }
        }
        // The inscribed polygon loses at most perimeter x tolerance of area.
        const double exact = M_PI * c.rx * c.ry;
        const double perimeter = 2 * M_PI * std::max(c.rx, c.ry);
        EXPECT_LE(area(shape), exact + 1e-3) << c.element;
        EXPECT_GE(area(shape), exact - perimeter * tol) << c.element;
    }
}

TEST(svg_scene, transforms_and_use_place_shapes)
{
    struct place_case
    {
        const char* body;
        box want;
    };
    const place_case cases[] = {
        // rotate(90) turns (10, 20) into (-20, 10); then the translation.
        {"<rect width='10' height='20' transform='translate(100,50) rotate(90)'/>", {80, 50, 100, 60}},
        // Transforms compose from the outer group in.
        {"<g transform='translate(100,0)'><g transform='scale(2)'><rect x='1' y='1' width='5' "
         "height='5'/></g></g>",
         {102, 2, 112, 12}},
        // use: its x, y inside its transform, the referenced element's own transform inside that.
        {"<defs><rect id='r' width='10' height='10'/></defs>"
         "<use xlink:href='#r' x='30' y='40' transform='scale(2)'/>",
         {60, 80, 80, 100}},
        {"<defs><g id='g'><rect width='10' height='10' transform='translate(5,0)'/></g></defs>"
         "<use href='#g' x='100' y='100'/>",
         {105, 100, 115, 110}},
        // A symbol's view box fitted into the use's width and height.
        {"<defs><symbol id='s' viewBox='0 0 10 10'><rect width='10' height='10'/></symbol></defs>"
         "<use xlink:href='#s' x='10' y='20' width='100' height='100'/>",
         {10, 20, 110, 120}},
        // A nested svg is a viewport of its own.
        {"<svg x='100' y='100' width='200' height='100' viewBox='0 0 20 10'><rect width='10' "
         "height='10'/></svg>",
         {100, 100, 200, 200}},
    };
    for (const place_case& c : cases) {
        const scene s = load_text(c.body);
        ASSERT_EQ(s.shapes.size(), 1u) << c.body;
        expect_box(s.shapes[0], c.want, c.body);
    }
}

TEST(svg_scene, paint_is_inherited_and_opacity_multiplies_into_alpha)
{
    struct paint_case
    {
        const char* body;
        argb_color want;
        fill_rule rule;
    };
    const paint_case cases[] = {
        {"<rect width='10' height='10'/>", 0xFF000000u, rule_non_zero}, // black, non-zero
        {"<g fill='#369'><rect width='10' height='10'/></g>", 0xFF336699u, rule_non_zero},
        {"<g fill='rgb(255,128,0)' fill-rule='evenodd'><g><rect width='10' height='10'/></g></g>",
         0xFFFF8000u, rule_even_odd},
        // The style attribute overrides presentation attributes.
        {"<rect fill='red' style='fill:blue; fill-rule:evenodd' width='10' height='10'/>",
         0xFF0000FFu, rule_even_odd},
        {"<g fill-rule='evenodd'><rect fill-rule='nonzero' width='10' height='10'/></g>",
         0xFF000000u, rule_non_zero},
        {"<g color='lime'><rect fill='currentColor' width='10' height='10'/></g>", 0xFF00FF00u,
         rule_non_zero},
        // Group opacity 0.5 times fill-opacity 0.5: alpha 255 / 4, rounded.
        {"<g opacity='0.5' fill='#336699'><g fill-opacity='0.5'><rect width='10' "
         "height='10'/></g></g>",
         0x40336699u, rule_non_zero},
        {"<g opacity='0.5'><g opacity='0.5'><rect opacity='0.5' width='10' height='10'/></g></g>",
         0x20000000u, rule_non_zero},
        // A reference to nothing draws its fallback colour.
        {"<rect fill='url(#nowhere) #ff0000' width='10' height='10'/>", 0xFFFF0000u, rule_non_zero},
    };
    for (const paint_case& c : cases) {
        const scene s = load_text(c.body);
        ASSERT_EQ(s.shapes.size(), 1u) << c.body;
        EXPECT_EQ(s.shapes[0].color, c.want) << std::hex << s.shapes[0].color << " " << c.body;
        EXPECT_EQ(s.shapes[0].rule, c.rule) << c.body;
    }
}

TEST(svg_scene, gradients_and_patterns_are_drawn_flat_and_counted)
{
    // Stops red (opaque) and blue at half opacity: the mean is (127.5, 0,
    // 127.5) rounded to 128, alpha 0.75 x 255 rounded to 191.
    const scene s = load_text(
        "<defs><linearGradient id='a'><stop offset='0' stop-color='red'/>"
        "<stop offset='1' style='stop-color:#0000ff;stop-opacity:0.5'/></linearGradient>"
        "<radialGradient id='b' xlink:href='#a'/>"
        "<pattern id='p' width='4' height='4'><rect width='2' height='2' fill='#00ff00'/></pattern>"
        "</defs>"
        "<rect fill='url(#a)' width='10' height='10'/>"
        "<rect fill='url(#b)' width='10' height='10'/>"
        "<rect fill='url(#p)' width='10' height='10'/>");
    ASSERT_EQ(s.shapes.size(), 3u);
    EXPECT_EQ(s.shapes[0].color, 0xBF800080u);
    EXPECT_EQ(s.shapes[1].color, 0xBF800080u); // stops inherited through href
    EXPECT_EQ(s.shapes[2].color, 0xFF00FF00u);
    EXPECT_EQ(s.counts.gradients, 2);
    EXPECT_EQ(s.counts.patterns, 1);
    EXPECT_NE(describe_scene(s).find("2 gradients, 1 patterns drawn flat"), std::string::npos)
        << describe_scene(s);
}

TEST(svg_scene, strokes_become_outlines_drawn_after_their_fill)
{
    struct stroke_case
    {
        const char* body;
        const char* svg_attributes;
        double area;   // of the outline [square pixels]
        size_t contours;
    };
    const stroke_case cases[] = {
        // A 200 px line 10 px wide, butt caps: 200 x 10.
        {"<line x1='100' y1='100' x2='300' y2='100' stroke='black' stroke-width='10'/>", "", 2000, 1},
        // Square caps add half the width at each end.
        {"<line x1='100' y1='100' x2='300' y2='100' stroke='black' stroke-width='10' "
         "stroke-linecap='square'/>",
         "", 2100, 1},
        // The width scales with the view box: 100 x 5 user units at scale 2.
        {"<line x1='50' y1='50' x2='150' y2='50' stroke='black' stroke-width='5'/>",
         "viewBox='0 0 320 240'", 2000, 1},
        // Dashes 20 on, 10 off along 200 px: 7 dashes of 20 x 10.
        {"<line x1='100' y1='100' x2='300' y2='100' stroke='black' stroke-width='10' "
         "stroke-dasharray='20 10'/>",
         "", 1400, 7},
        // An odd list repeats (20 on, 10 off, 10 on, 20 off, 10 on, 10 off);
        // offset 5 starts it 5 in: on for 15, 10 and the last 5 of 60.
        {"<line x1='0' y1='100' x2='60' y2='100' stroke='black' stroke-width='2' "
         "stroke-dasharray='20,10,10' stroke-dashoffset='5'/>",
         "", 2 * (15 + 10 + 5), 3},
    };
    for (const stroke_case& c : cases) {
        const scene s = load_text(c.body, c.svg_attributes);
        ASSERT_EQ(s.shapes.size(), 1u) << c.body; // a line has no fill
        EXPECT_EQ(s.shapes[0].rule, rule_non_zero) << c.body;
        EXPECT_EQ(s.shapes[0].contour_counts.size(), c.contours) << c.body;
        EXPECT_NEAR(area(s.shapes[0]), c.area, 1e-3 * c.area) << c.body;
        EXPECT_EQ(s.counts.strokes, 1) << c.body;
    }

    // A closed square's stroke: outer and inner contours, 2 x 22 - 2 x 18
    // squared apart; drawn after the fill, in its own colour.
    const scene square = load_text("<rect x='10' y='10' width='20' height='20' fill='red' "
                                   "stroke='blue' stroke-width='4' stroke-opacity='0.5'/>");
    ASSERT_EQ(square.shapes.size(), 2u);
    EXPECT_EQ(square.shapes[0].color, 0xFFFF0000u);
    EXPECT_EQ(square.shapes[1].color, 0x800000FFu);
    EXPECT_EQ(square.shapes[1].contour_counts.size(), 2u);
    const double ring = 24.0 * 24.0 - 16.0 * 16.0; // miter joins keep the corners square
    // The inner contour runs the other way: the signed areas cancel to the ring.
    double signed_sum = 0;
    for (double a : signed_areas(square.shapes[1]))
        signed_sum += a;
    EXPECT_NEAR(std::fabs(signed_sum), ring, 1e-3);
}

TEST(svg_scene, skipped_content_is_counted_never_dropped_silently)
{
    const scene s = load_text(
        "<text x='1' y='1'>hello</text>"
        "<image width='10' height='10' xlink:href='x.png'/>"
        "<defs><clipPath id='c'><rect width='1' height='1'/></clipPath></defs>"
        "<rect clip-path='url(#c)' width='10' height='10'/>"
        "<rect style='filter:url(#f)' mask='url(#m)' width='10' height='10'/>"
        "<foreignObject width='1' height='1'/>"
        "<rect fill='none' width='10' height='10'/>"
        "<rect width='0' height='10'/>"
        "<rect fill='bogus' width='10' height='10'/>"
        "<use xlink:href='#missing'/>"
        "<rect width='10' height='1e30'/>"
        "<g display='none'><rect width='10' height='10'/></g>"
        "<rect visibility='hidden' width='10' height='10'/>");
    EXPECT_EQ(s.counts.text, 1);
    EXPECT_EQ(s.counts.image, 1);
    EXPECT_EQ(s.counts.clip_path, 1);
    EXPECT_EQ(s.counts.filter, 1);
    EXPECT_EQ(s.counts.mask, 1);
    EXPECT_EQ(s.counts.unsupported, 1);
    EXPECT_EQ(s.counts.invalid_value, 1);
    EXPECT_EQ(s.counts.bad_reference, 1);
    EXPECT_EQ(s.counts.bad_geometry, 1);
    EXPECT_EQ(s.counts.empty, 3); // fill none, zero width, hidden
    // Clipped, filtered and masked shapes are drawn whole, and the invalid
    // fill falls back to black.
    EXPECT_EQ(s.shapes.size(), 3u);
    EXPECT_EQ(describe_scene(s),
              "t.svg: 3 shapes, 12 vertices; skipped 1 text, 1 image, 1 unsupported, "
              "1 bad reference, 1 bad geometry; drawn without 1 filter, 1 mask, 1 clip path; "
              "1 invalid values ignored, 3 empty shapes");
}

TEST(svg_scene, paths_curves_and_arcs)
{
    struct path_case
    {
        const char* d;
        double area;
        double tolerance; // of the area
    };
    const double r = 100, tol = scene_flattening_tolerance_px;
    const path_case cases[] = {
        // Relative commands, shorthands, implicit lines after a move.
        {"m 100 100 h 200 v 100 H 100 z", 20000, 1e-3},
        {"M100,100 200,100 200,200 100,200Z", 10000, 1e-3},
        // Two arcs make a circle of radius 100 (AGG's cubic arcs, within
        // 3e-4 r of the circle, then flattened within the tolerance).
        {"M 220 240 A 100 100 0 0 1 420 240 A 100 100 0 0 1 220 240 Z", M_PI * r * r,
         2 * M_PI * r * (tol + 3e-4 * r)},
        // A cubic and a quadratic curve closing on their chord: the
        // integral of y dx is 180000 / 30 and 2/3 of 100 x 50.
        {"M 0 0 C 0 100 100 100 100 0 Z", 6000, 2 * 200 * tol},
        {"M 0 0 Q 50 100 100 0 Z", 100.0 * 100 / 3, 2 * 200 * tol},
        // Drawn up to the first error.
        {"M 0 0 L 100 0 L 100 100 L 0 100 Z L oops", 10000, 1e-3},
    };
    for (const path_case& c : cases) {
        const scene s = load_text(std::string("<path d='") + c.d + "'/>");
        ASSERT_EQ(s.shapes.size(), 1u) << c.d;
        EXPECT_NEAR(area(s.shapes[0]), c.area, c.tolerance) << c.d;
    }
}

} // namespace
