#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "agg_test_support.h"
#include "fillers/agg/agg_filler.h"
#include "fillers/agg/agg_path.h"
#include "fillers/agg/agg_shape_builder.h"
#include "fillers/agg/solid_paint.h"

namespace {

const double pi = 3.14159265358979323846;

// One image with a filler bound to it and a builder storing into the filler.
struct rig
{
    rig(int w, int h, bool clip_to_target = false)
        : image(w, h), filler(image.target, clip_to_target), builder(&filler.store())
    {}

    path_handle& path(const test_polygon& p)
    {
        paths.emplace_back(builder.create_path(p.record()));
        return *paths.back();
    }

    void fill(path_handle& p, fill_rule rule, const matrix_f& m = matrix_f(),
              argb_color color = 0xff000000u)
    {
        solid_paint paint(color);
        filler.fill(image.target, p, paint, rule, m);
    }

    guarded_image image;
    agg_filler filler;
    agg_shape_builder builder;
    std::vector<std::unique_ptr<path_handle>> paths;
};

matrix_f rotation(double degrees, float tx, float ty)
{
    const float c = float(std::cos(degrees * pi / 180)),
                s = float(std::sin(degrees * pi / 180));
    return make_matrix(c, s, -s, c, tx, ty);
}

point_f apply(const matrix_f& m, point_f p)
{
    return {float(double(m.sx) * p.x + double(m.shx) * p.y + m.tx),
            float(double(m.shy) * p.x + double(m.sy) * p.y + m.ty)};
}

ring regular(int n, double cx, double cy, double r, double start_degrees = 0)
{
    ring out;
    for (int i = 0; i < n; ++i) {
        const double a = (start_degrees + 360.0 * i / n) * pi / 180;
        out.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
    }
    return out;
}

// Star polygon {5/2}: its centre pentagon is wound twice.
ring pentagram(double cx, double cy, double r, double start_degrees)
{
    const ring tips = regular(5, cx, cy, r, start_degrees);
    ring out;
    for (int i = 0; i < 5; ++i) out.push_back(tips[(i * 2) % 5]);
    return out;
}

ring twice(const ring& r)
{
    ring out = r;
    out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Signed area in square pixels of all rings (closed), y down.
double signed_area(const std::vector<ring>& rings)
{
    double a = 0;
    for (const ring& r : rings)
        for (size_t i = 0; i < r.size(); ++i) {
            const point_f& p = r[i];
            const point_f& q = r[(i + 1) % r.size()];
            a += double(p.x) * q.y - double(q.x) * p.y;
        }
    return a / 2;
}

std::vector<ring> transformed(const std::vector<ring>& rings, const matrix_f& m)
{
    std::vector<ring> out = rings;
    for (ring& r : out)
        for (point_f& p : r) p = apply(m, p);
    return out;
}

// Winding number of all closed rings around (x, y).
int winding(const std::vector<ring>& rings, double x, double y)
{
    int w = 0;
    for (const ring& r : rings)
        for (size_t i = 0; i < r.size(); ++i) {
            const point_f& a = r[i];
            const point_f& b = r[(i + 1) % r.size()];
            const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            if (a.y <= y && b.y > y && side > 0) ++w;
            if (a.y > y && b.y <= y && side < 0) --w;
        }
    return w;
}

// Distance from (x, y) to the nearest edge of the closed rings.
double edge_distance(const std::vector<ring>& rings, double x, double y)
{
    double best = 1e30;
    for (const ring& r : rings)
        for (size_t i = 0; i < r.size(); ++i) {
            const point_f& a = r[i];
            const point_f& b = r[(i + 1) % r.size()];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
        }
    return best;
}

// Integral of the winding number of the closed rings over pixel (x, y): each
// ring clipped to the pixel square, signed areas summed. For a polygon whose
// windings are 0 and +-1 its magnitude is the exact coverage of the pixel.
double pixel_integral(const std::vector<ring>& rings, int x, int y)
{
    double total = 0;
    for (const ring& r : rings) {
        std::vector<std::pair<double, double>> poly;
        for (const point_f& p : r) poly.push_back({p.x, p.y});
        // Keep the side where (k * coordinate) <= bound, for each box side.
        const struct
        {
            int axis;
            double k, bound;
        } sides[] = {
            {0, -1, -double(x)}, {0, 1, x + 1.0}, {1, -1, -double(y)}, {1, 1, y + 1.0}};
        for (const auto& side : sides) {
            std::vector<std::pair<double, double>> out;
            for (size_t i = 0; i < poly.size(); ++i) {
                const auto a = poly[i], b = poly[(i + 1) % poly.size()];
                const double va = side.k * (side.axis ? a.second : a.first) - side.bound;
                const double vb = side.k * (side.axis ? b.second : b.first) - side.bound;
                if (va <= 0) out.push_back(a);
                if ((va < 0) != (vb < 0) && va != vb) {
                    const double t = va / (va - vb);
                    out.push_back({a.first + t * (b.first - a.first),
                                   a.second + t * (b.second - a.second)});
                }
            }
            poly.swap(out);
        }
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto a = poly[i], b = poly[(i + 1) % poly.size()];
            total += (a.first * b.second - b.first * a.second) / 2;
        }
    }
    return total;
}

// First pixel where two images differ by more than tolerance in any byte.
std::string first_difference(const guarded_image& a, const guarded_image& b,
                             int tolerance)
{
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int k = 0; k < 4; ++k)
                if (std::abs(a.pixel(x, y)[k] - b.pixel(x, y)[k]) > tolerance) {
                    std::ostringstream s;
                    s << "pixel (" << x << ", " << y << ") byte " << k << ": "
                      << int(a.pixel(x, y)[k]) << " vs " << int(b.pixel(x, y)[k]);
                    return s.str();
                }
    return "";
}

std::string repro(const std::vector<ring>& rings, const matrix_f& m, int rule)
{
    return "rings " + to_code(rings) + "\n" + to_code(m) + ", rule " +
           std::to_string(rule);
}

struct area_case
{
    const char* name;
    std::vector<ring> rings;
    matrix_f matrix;
};

// Every pixel's coverage matches the exact area of the transformed polygon
// inside it, and the sum of coverage / 255 its whole area. AGG places
// vertices on a 1/256 pixel grid, measures coverage in 1/256 (full coverage
// 256 shown as 255) and rounds when blending, so an outline pixel may be off
// by up to 3 of 255, and the sum drifts upward by about 1/255 per outline
// pixel: a fraction of a pixel for small outlines, about one pixel for the
// longest ones here.
TEST(agg_filler, covered_area_matches_geometric_area)
{
    const ring rect = {{10.3f, 5.7f}, {50.9f, 5.7f}, {50.9f, 30.2f}, {10.3f, 30.2f}};
    const ring outer = {{10, 10}, {90, 10}, {90, 70}, {10, 70}};
    const ring hole = {
        {30.25f, 20.5f}, {30.25f, 50.5f}, {70.75f, 50.5f}, {70.75f, 20.5f}};
    const area_case cases[] = {
        {"fractional rectangle", {rect}, matrix_f()},
        {"triangle", {{{5, 5}, {90, 12.5f}, {30, 70.25f}}}, matrix_f()},
        {"256-gon", {regular(256, 60.3, 40.6, 30)}, matrix_f()},
        {"rotated and scaled rectangle", {rect}, rotation(30, 40, 5)},
        {"sheared triangle",
         {{{5, 5}, {60, 12.5f}, {30, 50.25f}}},
         make_matrix(1, 0.25f, 0.5f, 1, 3, 2)},
        {"square with an oppositely wound hole", {outer, hole}, matrix_f()},
    };
    for (const area_case& c : cases)
        for (int rule : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + "\n" + repro(c.rings, c.matrix, rule));
            rig r(120, 90);
            r.fill(r.path(test_polygon(c.rings)), fill_rule(rule), c.matrix);
            const std::vector<ring> moved = transformed(c.rings, c.matrix);
            int outline = 0;
            for (int y = 0; y < r.image.height; ++y)
                for (int x = 0; x < r.image.width; ++x) {
                    const int got = r.image.coverage(x, y);
                    outline += got > 0 && got < 255;
                    const double exact = std::fabs(pixel_integral(moved, x, y)) * 255;
                    ASSERT_LE(std::fabs(got - exact), 3.0)
                        << "pixel (" << x << ", " << y << ")";
                }
            EXPECT_NEAR(r.image.area(), std::fabs(signed_area(moved)),
                        outline * 1.5 / 255);
            EXPECT_GT(outline, 0);
        }
}

struct winding_case
{
    const char* name;
    std::vector<ring> rings;
    bool has_winding_one; // besides 0 (outside) and 2
};

// Away from the edges every pixel is fully inside one winding region, so its
// coverage is known exactly: non-zero fills every winding but 0, even-odd
// only odd ones. Rule byte 1 is non-zero, every other byte even-odd. The two
// rules therefore differ exactly on the pixels of winding 2.
TEST(agg_filler, rules_differ_exactly_where_winding_is_two)
{
    const winding_case cases[] = {
        {"pentagram", {pentagram(50, 45, 40, -90 + 7)}, true},
        {"loop wound twice", {twice(regular(40, 50, 45, 30, 3))}, false},
        {"two overlapping contours",
         {{{5, 5}, {60, 5}, {60, 60}, {5, 60}},
          {{30.5f, 30.5f}, {95, 30.5f}, {95, 85}, {30.5f, 85}}},
         true},
    };
    for (const winding_case& c : cases)
        for (int rule : {0, 1, 2, 255}) {
            SCOPED_TRACE(std::string(c.name) + "\n" + repro(c.rings, matrix_f(), rule));
            rig r(100, 90);
            r.fill(r.path(test_polygon(c.rings)), fill_rule(rule));
            int seen[3] = {0, 0, 0};
            for (int y = 0; y < r.image.height; ++y)
                for (int x = 0; x < r.image.width; ++x) {
                    const double cx = x + 0.5, cy = y + 0.5;
                    if (edge_distance(c.rings, cx, cy) < 0.75) continue;
                    const int w = std::abs(winding(c.rings, cx, cy));
                    ASSERT_LE(w, 2);
                    ++seen[w];
                    const bool filled = rule == 1 ? w != 0 : w % 2 == 1;
                    ASSERT_EQ(r.image.coverage(x, y), filled ? 255 : 0)
                        << "pixel (" << x << ", " << y << "), winding " << w;
                }
            // The reference winding must see the regions the fixture is for.
            EXPECT_TRUE(seen[0] > 0 && seen[2] > 0 && (seen[1] > 0) == c.has_winding_one);
        }
}

// The fill is opaque whatever the alpha byte says; red, green and blue land
// in their bytes of the B, G, R, A pixel.
TEST(agg_filler, paints_opaque_in_the_word_colour)
{
    const argb_color words[] = {0x00000000u, 0x00123456u, 0x7fabcdefu, 0xff102030u,
                                0x01ff00ffu};
    const ring square = {{2, 2}, {18, 2}, {18, 14}, {2, 14}};
    for (argb_color word : words) {
        SCOPED_TRACE(::testing::Message() << "colour word 0x" << std::hex << word);
        rig r(20, 16);
        r.fill(r.path(test_polygon({square})), rule_non_zero, matrix_f(), word);
        const uint8_t* in = r.image.pixel(10, 8);
        EXPECT_EQ(in[0], word & 255);
        EXPECT_EQ(in[1], (word >> 8) & 255);
        EXPECT_EQ(in[2], (word >> 16) & 255);
        EXPECT_EQ(in[3], 255);
        const uint8_t* out = r.image.pixel(0, 0);
        EXPECT_TRUE(out[0] == 255 && out[1] == 255 && out[2] == 255 && out[3] == 255);
    }
}

// Nothing of an earlier fill (cells, rule, transform, colour) leaks into the
// next: leftover cells would double coverage and empty even-odd interiors.
TEST(agg_filler, same_path_and_matrix_give_the_same_pixels)
{
    const std::vector<ring> star = {pentagram(40, 40, 35, 11)};
    const matrix_f m = rotation(17, 3.25f, -2.5f);
    SCOPED_TRACE(repro(star, m, 0));
    rig r(90, 90);
    path_handle& p = r.path(test_polygon(star));
    path_handle& other = r.path(test_polygon({regular(7, 30, 60, 25)}));

    r.fill(p, rule_even_odd, m);
    const std::vector<uint8_t> first = r.image.copy_pixels();
    ASSERT_GT(r.image.area(), 100.0);
    r.image.clear();
    r.fill(other, rule_non_zero, rotation(5, 1, 1));
    r.image.clear();
    r.fill(p, rule_even_odd, m);
    EXPECT_TRUE(r.image.copy_pixels() == first);
}

// An asymmetric shape filled through a matrix looks like the same shape with
// its points moved beforehand (in double, then rounded to float) and filled
// unmoved; only vertex rounding may differ.
TEST(agg_filler, matrix_moves_and_rotates_the_shape)
{
    const ring arrow = {{10, 10},    {40.5f, 10}, {40.5f, 4}, {55.25f, 17},
                        {40.5f, 30}, {40.5f, 24}, {10, 24}};
    const struct
    {
        const char* name;
        matrix_f m;
    } cases[] = {
        {"translation", make_matrix(1, 0, 0, 1, 20.375f, 31.5f)},
        {"quarter turn", make_matrix(0, 1, -1, 0, 80, 5)},
        {"rotation by 30 degrees", rotation(30, 30, -5)},
        {"scale", make_matrix(1.5f, 0, 0, 2.25f, -3, 1)},
        {"shear", make_matrix(1, 0.5f, -0.25f, 1, 12, 3)},
        {"mirror", make_matrix(-1, 0, 0, 1, 90, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "\n" + repro({arrow}, c.m, 1));
        rig moved(100, 100), reference(100, 100);
        moved.fill(moved.path(test_polygon({arrow})), rule_non_zero, c.m);
        reference.fill(reference.path(test_polygon(transformed({arrow}, c.m))),
                       rule_non_zero);
        ASSERT_GT(reference.image.area(), 100.0);
        EXPECT_EQ(first_difference(moved.image, reference.image, 3), "");
    }
}

// A shape moved partly or wholly off a 40 x 30 image must look exactly like
// the middle of a 3 x 3 times larger image holding the same shape (an integer
// shift is exact on AGG's subpixel grid), and nothing outside either image
// may be written.
TEST(agg_filler, fills_only_the_visible_part)
{
    const int w = 40, h = 30;
    const std::vector<ring> shape = {regular(24, 0, 0, 15, 2), pentagram(0, 0, 12, 0)};
    const point_f offsets[] = {
        {-6.5f, 12.25f}, {20, -5.75f},     {35.5f, 14}, {18, 27.5f},
        {-3, -4},        {44.5f, 31},      {-60, 10},   {20, 48},
        {15, -15.1f},    {-100000, 90000}, {20, 1e6f},
    };
    for (const point_f& at : offsets)
        for (int rule : {0, 1}) {
            const matrix_f m = make_matrix(1, 0, 0, 1, at.x, at.y);
            SCOPED_TRACE(repro(shape, m, rule));
            rig small(w, h), large(3 * w, 3 * h);
            small.fill(small.path(test_polygon(shape)), fill_rule(rule), m);
            large.fill(large.path(test_polygon(shape)), fill_rule(rule),
                       make_matrix(1, 0, 0, 1, at.x + w, at.y + h));
            EXPECT_EQ(small.image.changed_guard(), -1);
            EXPECT_EQ(large.image.changed_guard(), -1);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(std::memcmp(small.image.pixel(x, y),
                                          large.image.pixel(x + w, y + h), 4),
                              0)
                        << "pixel (" << x << ", " << y << ")";
        }
}

// The shape covers the whole image and more: every row is clipped on both
// sides, every byte inside is written, none outside.
TEST(agg_filler, shape_larger_than_the_image_fills_it_all)
{
    rig r(37, 23);
    r.fill(r.path(test_polygon({regular(6, 18, 11, 400, 10)})), rule_non_zero);
    EXPECT_EQ(r.image.area(), 37.0 * 23.0);
    EXPECT_EQ(r.image.changed_guard(), -1);
}

TEST(agg_filler, second_target_is_bound_once_and_drawn_into)
{
    const ring square = {{4, 4}, {30, 4}, {30, 20}, {4, 20}};
    rig r(40, 30);
    guarded_image second(64, 48);
    path_handle& p = r.path(test_polygon({square}));
    solid_paint black(0xff000000u);

    r.filler.fill(second.target, p, black, rule_non_zero, matrix_f());
    EXPECT_EQ(r.filler.target(), &second.target);
    EXPECT_TRUE(r.image.blank());
    EXPECT_NEAR(second.area(), 26.0 * 16.0, 1e-9);
    EXPECT_EQ(second.changed_guard(), -1);

    // The binding, clip box included, is kept while the same target comes
    // back: its buffer grown behind the filler's back still clips to the
    // 64 x 48 it was bound with.
    guarded_image larger(128, 96);
    second.rbuf.attach(&larger.bytes[guarded_image::margin], 128, 96, larger.stride);
    r.filler.fill(second.target, p, black, rule_non_zero, make_matrix(3, 0, 0, 3, 0, 0));
    EXPECT_EQ(larger.area(), (64.0 - 12.0) * (48.0 - 12.0));

    r.filler.fill(r.image.target, p, black, rule_non_zero, matrix_f());
    EXPECT_EQ(r.filler.target(), &r.image.target);
    EXPECT_NEAR(r.image.area(), 26.0 * 16.0, 1e-9);
    EXPECT_EQ(r.image.changed_guard(), -1);
}

// A plus: a bar across reaching far_x past the left and right sides of the
// image, a bar down reaching far_y past the top and bottom.
ring plus(float far_x, float far_y)
{
    return {{-far_x, 10.25f}, {30.5f, 10.25f}, {30.5f, -far_y}, {41.75f, -far_y},
            {41.75f, 10.25f}, {far_x, 10.25f}, {far_x, 20.5f},  {41.75f, 20.5f},
            {41.75f, far_y},  {30.5f, far_y},  {30.5f, 20.5f},  {-far_x, 20.5f}};
}

struct far_case
{
    const char* name;
    std::vector<ring> rings;
    matrix_f matrix;
    // Without the clip box AGG draws wrong beyond two limits: the installed
    // rasterizer splits an edge 16384 px or more wide in two but then adds it
    // whole as well, and scanline_p8 keeps span lengths in int16, so a run of
    // equal coverage longer than 32767 px wraps. Only shapes within both are
    // checked without the clip box.
    bool unclipped_too;
};

// Rings reaching far out of the image on all four sides, windings 0 and 1
// only: each pixel is the exact area inside it (as above, within 3 of 255),
// without the clip box too where AGG can draw them so (then both agree
// within 1 level: the clipper moves an edge by at most a subpixel), and no
// guard byte is touched. A second, larger target checks that the clip box
// follows the binding.
TEST(agg_filler, clip_box_draws_shapes_far_outside_exactly)
{
    const float far = 1e5f;
    const far_case cases[] = {
        {"plus reaching 1e5 px out", {plus(far, far)}, matrix_f(), false},
        {"plus reaching 1e5 px out, turned 30 degrees",
         {plus(far, far)},
         rotation(30, 3, -7),
         false},
        // Below a line of slope 0.9 through (30.3, 20.7), from far top-left
        // to far right: the clipper has to cut slanted edges.
        {"triangle below a slanted line reaching 1e5 px out",
         {{{-far, -90006.57f}, {far, 89993.43f}, {-far, far}}},
         matrix_f(),
         false},
        {"plus reaching 1.5e4 px out sideways, 1e5 px up and down",
         {plus(1.5e4f, far)},
         matrix_f(),
         true},
        {"triangle below a slanted line reaching 7e3 px out sideways",
         {{{-7e3f, -6306.57f}, {7e3f, 6293.43f}, {-7e3f, far}}},
         matrix_f(),
         true},
    };
    const int w = 70, h = 50;
    for (const far_case& c : cases)
        for (int rule : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + "\n" + repro(c.rings, c.matrix, rule));
            const std::vector<ring> moved = transformed(c.rings, c.matrix);
            rig plain(w, h), clipped(w, h, true);
            guarded_image second(w + 10, h + 20);
            path_handle& p = clipped.path(test_polygon(c.rings));
            clipped.fill(p, fill_rule(rule), c.matrix);
            solid_paint black(0xff000000u);
            clipped.filler.fill(second.target, p, black, fill_rule(rule), c.matrix);
            std::vector<const guarded_bgra_image*> images = {&clipped.image, &second};
            if (c.unclipped_too) {
                plain.fill(plain.path(test_polygon(c.rings)), fill_rule(rule), c.matrix);
                images.push_back(&plain.image);
                EXPECT_EQ(first_difference(plain.image, clipped.image, 1), "");
            }
            for (const guarded_bgra_image* image : images) {
                EXPECT_EQ(image->changed_guard(), -1);
                EXPECT_GT(image->area(), 100.0);
                for (int y = 0; y < image->height; ++y)
                    for (int x = 0; x < image->width; ++x) {
                        const double exact = std::fabs(pixel_integral(moved, x, y)) * 255;
                        ASSERT_LE(std::fabs(image->coverage(x, y) - exact), 3.0)
                            << "image " << image->width << " x " << image->height
                            << ", pixel (" << x << ", " << y << ")";
                    }
            }
        }
}

// A polygon that stored no contour draws nothing, even when polygons are
// built after it.
TEST(agg_filler, polygon_without_points_draws_nothing)
{
    const ring square = {{4, 4}, {30, 4}, {30, 20}, {4, 20}};
    const test_polygon empties[] = {
        test_polygon({}),
        test_polygon({square, square}).with_count(0, 0).with_count(1, -5),
    };
    for (const test_polygon& empty : empties) {
        SCOPED_TRACE(to_code(empty.rings));
        rig r(40, 30);
        r.path(test_polygon({square}));
        path_handle& nothing = r.path(empty);
        path_handle& after = r.path(test_polygon({square}));
        r.fill(nothing, rule_non_zero);
        EXPECT_TRUE(r.image.blank());
        r.fill(after, rule_non_zero);
        EXPECT_FALSE(r.image.blank());
    }
}

} // namespace
