// The small buffer: a shape whose box fits it is added there, laid over the
// image at the box's corner, rather than into the image-sized buffer. The
// cells are the same at other addresses, so both must give the same bytes,
// wherever the shape lies: across every side and corner of the image,
// wholly outside it (left of the image its cover still reaches column 0),
// under matrices whose float rounding moves points by several pixels, and
// fill after fill through one filler, so that a cell left behind, or
// written outside the box's window, shows in a later shape. And the window,
// found before the walk, must hold every cell the walk writes.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "fillers/accumulation/accumulation_buffer.h"
#include "fillers/accumulation/accumulation_path.h"
#include "fillers/accumulation/edge_walk.h"
#include "fillers/accumulation/small_buffer.h"

// Named: the tests build as one unit, where other files' anonymous names meet.
namespace small_buffer_test {

constexpr int width = 200, height = 150;

// A ring of points at angles k * 2 pi / n about (cx, cy), radius r or
// r * inner on alternate points; reversed, it turns the other way.
ring_f star(int n, float cx, float cy, float r, float inner, bool reversed = false)
{
    ring_f out;
    for (int k = 0; k < n; ++k) {
        const int j = reversed ? n - 1 - k : k;
        const double a = 2 * 3.14159265358979 * j / n + 0.2;
        const double radius = j % 2 ? r * inner : r;
        out.push_back({cx + float(radius * std::cos(a)), cy + float(radius * std::sin(a))});
    }
    return out;
}

// Shapes about the origin, each a few to some tens of pixels: short and
// long edges, a hole, a self-crossing ring, an axis-aligned rectangle.
std::vector<rings_f> shapes()
{
    return {
        {star(24, 0, 0, 7.5f, 0.6f), star(10, 0.3f, -0.2f, 3.1f, 0.8f, true)},
        {{{-15.25f, -4.5f}, {16.75f, 3.125f}, {-2.5f, 9.75f}}},
        {{{-9, -9}, {9, 6.5f}, {9, -9}, {-9, 6.5f}}},
        {rectangle(-3, -2, 3, 2)},
    };
}

// The same ring moved by (dx, dy), in float.
rings_f moved(const rings_f& rings, double dx, double dy)
{
    rings_f out = rings;
    for (ring_f& r : out)
        for (point_f& p : r) {
            p.x = float(p.x + dx);
            p.y = float(p.y + dy);
        }
    return out;
}

// A matrix (a, b; c, d) that maps the point `from` to `to`, in double.
matrix_f mapping(double a, double b, double c, double d, double from_x, double from_y,
                 double to_x, double to_y)
{
    return make_matrix(float(a), float(c), float(b), float(d),
                       float(to_x - (a * from_x + b * from_y)),
                       float(to_y - (c * from_x + d * from_y)));
}

// Fills a shape through a filler that keeps its buffers from fill to fill.
struct kept_filler
{
    kept_filler(instruction_set path) : filler(path), builder(&filler) {}
    void fill(canary_image& image, const rings_f& rings, fill_rule rule, const matrix_f& m)
    {
        polygon_record p(rings);
        std::unique_ptr<path_handle> handle(builder.create_path(p.record));
        std::unique_ptr<paint_handle> paint(builder.create_paint(0xff202020u));
        ASSERT_TRUE(handle && paint);
        filler.fill(image.target, *handle, *paint, rule, m);
        image.target.flush();
    }
    accumulation_filler filler;
    accumulation_shape_builder builder;
};

// Two edges there and back across the whole image: together they add
// nothing, but a shape that has them spans the image, more than the small
// buffer holds, so it goes through the image-sized buffer.
ring_f across_image()
{
    return {{0.5f, 0.5f}, {width - 0.5f, height - 0.5f}};
}

// Those edges before m: m maps them to about the same, rounded.
ring_f across_image_under(const matrix_f& m)
{
    const double det = double(m.sx) * m.sy - double(m.shx) * m.shy;
    ring_f out;
    for (const point_f& q : across_image()) {
        const double u = q.x - double(m.tx), v = q.y - double(m.ty);
        out.push_back({float((m.sy * u - m.shx * v) / det),
                       float((m.sx * v - m.shy * u) / det)});
    }
    return out;
}

// The first row whose pixels differ, or -1.
int first_row_apart(const canary_image& a, const canary_image& b)
{
    for (int y = 0; y < height; ++y)
        if (std::memcmp(a.pixel(0, y), b.pixel(0, y), size_t(width) * 4) != 0) return y;
    return -1;
}

TEST(accumulation_small_buffer, shapes_on_every_side_draw_as_through_the_image_sized_buffer)
{
    // The image with the edges across it is beyond the small buffer (its
    // box: columns 0 to width + 1, every row; as the filler rounds it).
    const int64_t stride =
        (int64_t(width) + 2 + accumulation_buffer::column_slack + 15) / 16 * 16;
    ASSERT_GT(stride * (height + 1), accumulation_filler::small_buffer_cells);

    // Where a shape's centre goes: the corners, the middles of the sides and
    // the centre, each moved off by a whole image (wholly outside), by a
    // few pixels either way, and by fractions.
    std::vector<std::pair<double, double>> places;
    const double offsets[] = {-230, -7.3, 0.375, 4.25, 230};
    for (double ax : {0.0, width / 2.0, double(width)})
        for (double ay : {0.0, height / 2.0, double(height)})
            for (double ox : offsets)
                for (double oy : offsets) places.push_back({ax + ox, ay + oy});

    // How the shape reaches its place: moved by the matrix; moved and
    // turned; and from points near 1e8 (floats 8 apart there, so the shapes
    // coarsen) under a matrix that scales by 1.1, whose float mapping
    // rounds each point by up to 8 pixels.
    enum class placing { translated, turned, far_points };
    const std::vector<rings_f> cases = shapes();
    for (instruction_set path : available_paths())
        for (fill_rule rule : {rule_non_zero, rule_even_odd})
            for (placing how : {placing::translated, placing::turned, placing::far_points})
                for (size_t s = 0; s < cases.size(); ++s) {
                    canary_image small(width, height), dense(width, height);
                    kept_filler small_filler(path), dense_filler(path);
                    {
                        // The premise: the edges across the image draw nothing.
                        rings_f only = {across_image()};
                        dense_filler.fill(dense, only, rule, matrix_f());
                        ASSERT_EQ(dense.image_bytes(), small.image_bytes())
                            << path_name(path);
                    }
                    for (const std::pair<double, double>& at : places) {
                        rings_f rings = cases[s];
                        matrix_f m;
                        switch (how) {
                        case placing::translated:
                            m = mapping(1, 0, 0, 1, 0, 0, at.first, at.second);
                            break;
                        case placing::turned:
                            m = mapping(1.2, -0.5, 0.5, 1.2, 0, 0, at.first, at.second);
                            break;
                        case placing::far_points:
                            rings = moved(rings, 1.25e8, -0.75e8);
                            m = mapping(1.1, 0, 0, 1.1, 1.25e8, -0.75e8, at.first,
                                        at.second);
                            break;
                        }
                        small_filler.fill(small, rings, rule, m);
                        rings_f spanning = rings;
                        spanning.push_back(across_image_under(m));
                        dense_filler.fill(dense, spanning, rule, m);
                        ASSERT_FALSE(dense_filler.filler.last_in_small_buffer());
                        // Those centred on the image reach it, and go
                        // through the small buffer.
                        const bool on_image = at.first >= 0 && at.first <= width &&
                                              at.second >= 0 && at.second <= height;
                        if (on_image) {
                            ASSERT_TRUE(small_filler.filler.last_in_small_buffer())
                                << "shape " << s << " at (" << at.first << ", "
                                << at.second << ")";
                        }
                        ASSERT_EQ(small.changed_canary(), -1);
                        const int apart = first_row_apart(small, dense);
                        if (apart >= 0)
                            FAIL() << path_name(path) << " path, "
                                   << (rule == rule_non_zero ? "non-zero" : "even-odd")
                                   << ", shape " << s << " at (" << at.first << ", "
                                   << at.second << "): row " << apart << " differs\n"
                                   << as_code(rings, m);
                    }
                }
}

// The window found before the walk holds every cell the walk leaves
// non-zero, and where it finds none the walk leaves none: shapes of every
// size anywhere around a small image, under turning, shearing and
// mirroring matrices, and from points near 1e8 whose mapping in float
// rounds each point by up to 16 pixels.
TEST(accumulation_small_buffer, the_window_holds_every_cell_the_walk_writes)
{
    constexpr int32_t w = 64, h = 48;
    const ptrdiff_t stride = w + accumulation_buffer::column_slack;
    std::vector<uint32_t> block(size_t(small_buffer_lead + stride * (h + 1) + 16), 0u);
    const accumulation_buffer view = {block.data() + small_buffer_lead, stride, w, h,
                                      uint32_t(stride * h)};
    accumulation_filler owner(instruction_set::plain);
    accumulation_shape_builder builder(&owner);
    uint32_t seed = 20261216u;
    auto uniform = [&seed](double low, double high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * (seed >> 8) / 16777216.0;
    };
    for (int n = 0; n < 600; ++n) {
        const bool far = n % 3 == 2;
        const double radius = far ? uniform(40, 80) : n % 3 == 0 ? uniform(0.2, 2) : uniform(2, 30);
        const double from_x = far ? 1.25e8 : 0, from_y = far ? -0.75e8 : 0;
        ring_f ring;
        const int points = 3 + n % 9;
        for (int k = 0; k < points; ++k)
            ring.push_back({float(from_x + uniform(-radius, radius)),
                            float(from_y + uniform(-radius, radius))});
        const double scale = far ? uniform(0.3, 2) : uniform(0.2, 3);
        const double turn = uniform(0, 6.283), shear = uniform(-0.5, 0.5);
        const double mirror = n % 2 ? -1 : 1;
        const double a = scale * std::cos(turn), b = scale * (shear - std::sin(turn));
        const double c = scale * std::sin(turn), d = mirror * scale * std::cos(turn);
        const matrix_f m = mapping(a, b, c, d, from_x, from_y, uniform(-40, w + 40),
                                   uniform(-40, h + 40));
        polygon_record record({ring});
        std::unique_ptr<path_handle> handle(builder.create_path(record.record));
        ASSERT_TRUE(handle);
        const accumulation_path& p = static_cast<const accumulation_path&>(*handle);

        cell_window window;
        double reach_x, reach_y;
        mapped_reach(p, m, reach_x, reach_y);
        const bool some = small_buffer_window(p, m, reach_x, reach_y, w, h, window);
        ring_bounds box = {1e30f, 1e30f, -1e30f, -1e30f};
        accumulate_ring_plain(view, m, p.xs, p.ys, p.point_count - 1, box);
        for (int32_t y = 0; y <= h; ++y)
            for (int32_t x = -1; x + 1 < stride; ++x) {
                uint32_t& cell = block[size_t(small_buffer_lead + y * stride + x)];
                if (cell == 0) continue;
                cell = 0;
                EXPECT_TRUE(some && y >= window.row_begin && y < window.row_end &&
                            x >= window.column_begin && x < window.column_end)
                    << "case " << n << ": cell (" << x << ", " << y << ") outside rows "
                    << window.row_begin << " .. " << window.row_end << ", columns "
                    << window.column_begin << " .. " << window.column_end
                    << (some ? "" : " (none found)") << "\n"
                    << as_code({ring}, m);
            }
    }
}

} // namespace small_buffer_test
