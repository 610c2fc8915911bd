/*
 * Checks how agg_shape_builder turns polygon records into commands in an AGG path store, and
 * colour words into paint objects. Polygons go through one helper that returns the id the builder
 * gave them. The tests then compare the store with expected text, walk it from an id, or read
 * coordinates back bit for bit. In the layout under test a contour of n points takes n + 1
 * entries, the last closing it, and one stop separates stored polygons, so an id depends on what
 * was stored before. The last test refuses allocations and expects an untouched store.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "agg_test_support.h"
#include "alloc_fault.h"
#include "fillers/agg/agg_path.h"
#include "fillers/agg/agg_shape_builder.h"
#include "fillers/agg/solid_paint.h"
#include "polygons/polygon_data.h"

namespace {

// The store as text, one token per command: "S" stop, "M x y" move_to,
// "L x y" line_to, "E" end_poly with close; anything else shows its hex.
std::string listing(const agg::path_storage& store)
{
    // %g keeps six significant digits, enough for the short coordinates of the layout cases; exact
    // values are checked through same_bits instead.
    std::string s;
    for (unsigned i = 0; i < store.total_vertices(); ++i) {
        double x, y;
        const unsigned cmd = store.vertex(i, &x, &y);
        char t[64];
        // A stop or closing end that carries non-zero coordinates falls through to the hex form,
        // so stray values in those entries make the comparison fail.
        if (cmd == agg::path_cmd_stop && x == 0 && y == 0)
            std::snprintf(t, sizeof t, "S");
        else if (cmd == agg::path_cmd_move_to)
            std::snprintf(t, sizeof t, "M %g %g", x, y);
        else if (cmd == agg::path_cmd_line_to)
            std::snprintf(t, sizeof t, "L %g %g", x, y);
        else if (cmd == (agg::path_cmd_end_poly | agg::path_flags_close) && x == 0 &&
                 y == 0)
            std::snprintf(t, sizeof t, "E");
        else
            std::snprintf(t, sizeof t, "?%x %g %g", cmd, x, y);
        s += (s.empty() ? "" : " | ") + std::string(t);
    }
    return s;
}

// Returns the path id of a newly built polygon, or 0xdeadbeef when the builder gives null, so a
// failed build shows as a wrong id instead of a crash. The handle is destroyed on return; callers
// go on using the id because the vertices live in the store, not in the handle.
uint32_t build(agg_shape_builder& builder, const test_polygon& polygon)
{
    // The record only points into polygon's arrays, so polygon must stay alive and unchanged until
    // create_path has returned.
    const polygon_f record = polygon.record();
    std::unique_ptr<path_handle> handle(builder.create_path(record));
    if (!handle) return 0xdeadbeef;
    return static_cast<agg_path&>(*handle).path_id;
}

const uint32_t empty_id = agg_path::empty_path_id;

struct layout_case
{
    const char* name;
    std::vector<test_polygon> polygons; // built in this order into an empty store
    // One id per entry of polygons, in the same order; empty_id stands where a polygon stores
    // nothing.
    std::vector<uint32_t> ids;
    const char* store;
};

// The coordinates are exact in binary and differ from one another, so the text shows them digit
// for digit and a misplaced point is visible.
const ring tri = {{1, 2}, {3, 4}, {5, 6}};
const ring two = {{7, 8}, {9, 10}};
const ring one = {{0.5f, -0.25f}};

// Ids count store entries. With tri first, its points take 0 to 2, the end 3 and the stop 4, so
// the next polygon starts at 5. With one first, the point is 0, the end 1 and the stop 2, giving
// 3. A contour count below 1 comes with a null pointer, so the builder must skip it without
// reading a point.
std::vector<layout_case> layout_cases()
{
    return {
        {"first polygon at 0, nothing before it",
         {test_polygon({tri})},
         {0},
         "M 1 2 | L 3 4 | L 5 6 | E"},
        {"next polygon after n points at n + 2",
         {test_polygon({tri}), test_polygon({two})},
         {0, 5},
         "M 1 2 | L 3 4 | L 5 6 | E | S | M 7 8 | L 9 10 | E"},
        {"one-point contour is a move_to and an end",
         {test_polygon({one}), test_polygon({two})},
         {0, 3},
         "M 0.5 -0.25 | E | S | M 7 8 | L 9 10 | E"},
        {"contours of one polygon follow without a stop",
         {test_polygon({tri, two, one})},
         {0},
         "M 1 2 | L 3 4 | L 5 6 | E | M 7 8 | L 9 10 | E | M 0.5 -0.25 | E"},
        {"contours without points are skipped",
         {test_polygon({two, tri, one, two}).with_count(0, 0).with_count(2, -3)},
         {0},
         "M 1 2 | L 3 4 | L 5 6 | E | M 7 8 | L 9 10 | E"},
        {"a count below the ring size stores only that many points",
         {test_polygon({tri}).with_count(0, 2)},
         {0},
         "M 1 2 | L 3 4 | E"},
        {"polygon without contours between two others stores nothing",
         {test_polygon({tri}), test_polygon({}), test_polygon({two})},
         {0, empty_id, 5},
         "M 1 2 | L 3 4 | L 5 6 | E | S | M 7 8 | L 9 10 | E"},
        {"polygon of empty contours first stores nothing",
         {test_polygon({one, one}).with_count(0, 0).with_count(1, -1),
          test_polygon({two})},
         {empty_id, 0},
         "M 7 8 | L 9 10 | E"},
        {"polygon without contours last stores nothing",
         {test_polygon({two}), test_polygon({})},
         {0, empty_id},
         "M 7 8 | L 9 10 | E"},
    };
}

TEST(agg_shape_builder, stores_polygons_in_build_order_with_one_stop_between)
{
    for (const layout_case& c : layout_cases()) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps ids counting from 0; the builder is shared by the
        // polygons of a case, since the stop between them depends on what is already stored.
        agg::path_storage store;
        agg_shape_builder builder(&store);
        std::vector<uint32_t> ids;
        for (const test_polygon& p : c.polygons) {
            builder.begin();
            ids.push_back(build(builder, p));
            builder.end();
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(listing(store), c.store);
    }
}

// Iterating from a polygon's id must yield exactly that polygon: what fill
// feeds to the rasterizer.
TEST(agg_shape_builder, iteration_from_an_id_yields_only_that_polygon)
{
    agg::path_storage store;
    agg_shape_builder builder(&store);
    const uint32_t a = build(builder, test_polygon({tri}));
    const uint32_t none = build(builder, test_polygon({}));
    const uint32_t b = build(builder, test_polygon({two}));

    // Command values as AGG numbers them: 1 is move_to, 2 is line_to and 0x4f is end_poly with the
    // close flag. The stop that ends a walk is not recorded.
    struct
    {
        uint32_t id;
        std::vector<unsigned> commands;
    } cases[] = {
        {a, {1, 2, 2, 0x4f}},
        {b, {1, 2, 0x4f}},
        {none, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<unsigned> seen;
        store.rewind(c.id);
        double x, y;
        // The first polygon ends at the stop before the second, the last one at the end of the
        // store. The limit of 100 keeps a walk that misses its stop from running on.
        for (unsigned cmd;
             !agg::is_stop(cmd = store.vertex(&x, &y)) && seen.size() < 100;)
            seen.push_back(cmd);
        EXPECT_EQ(seen, c.commands);
    }
}

bool same_bits(double stored, float input)
{
    // Widening a float to double is exact, so one correct bit pattern exists. Comparing bytes also
    // tells -0.0 from 0.0, which == would not.
    const double widened = input;
    return std::memcmp(&stored, &widened, sizeof stored) == 0;
}

// Polygon 1, built twice as the test set does: ids 0 and n + 2, the stop at
// n + 1, and every coordinate the input float bit for bit.
TEST(agg_shape_builder, test_polygon_ids_and_exact_coordinates)
{
    const int n = polygon_1_vertex_count;
    const test_polygon polygon({ring(polygon_1_points, polygon_1_points + n)});
    agg::path_storage store;
    agg_shape_builder builder(&store);
    EXPECT_EQ(build(builder, polygon), 0u);
    EXPECT_EQ(build(builder, polygon), unsigned(n + 2));
    // Two copies of n points and an end, plus the single stop between them: n = 3 would give 9. A
    // wrong total ends the test before the indexed reads below.
    ASSERT_EQ(store.total_vertices(), 2u * (n + 1) + 1);

    double x, y;
    EXPECT_EQ(store.vertex(n, &x, &y),
              unsigned(agg::path_cmd_end_poly | agg::path_flags_close));
    EXPECT_EQ(store.vertex(n + 1, &x, &y), unsigned(agg::path_cmd_stop));
    for (int copy = 0; copy < 2; ++copy) {
        for (int j = 0; j < n; ++j) {
            const unsigned cmd = store.vertex(copy * (n + 2) + j, &x, &y);
            ASSERT_EQ(cmd,
                      unsigned(j == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to))
                << "copy " << copy << " point " << j;
            ASSERT_TRUE(same_bits(x, polygon_1_points[j].x) &&
                        same_bits(y, polygon_1_points[j].y))
                << "copy " << copy << " point " << j << ": stored (" << x << ", " << y
                << "), given " << to_code(polygon_1_points[j].x) << ", "
                << to_code(polygon_1_points[j].y);
        }
    }
}

TEST(agg_shape_builder, awkward_floats_are_stored_exactly)
{
    // 16777217 is 2^24 + 1, which a float cannot hold, so the array already contains the rounded
    // value; the comparison is with that float, not with the literal.
    const float values[] = {0.1f,        -0.0f,       1e-40f /* subnormal */,
                            16777217.0f, -3.4e38f,    std::nextafter(1.0f, 2.0f),
                            1.0f / 3.0f, -123456.789f};
    ring r;
    // Pairing v with -v sends both signs of each magnitude through the store.
    for (float v : values) r.push_back({v, -v});
    agg::path_storage store;
    agg_shape_builder builder(&store);
    build(builder, test_polygon({r}));
    for (size_t j = 0; j < r.size(); ++j) {
        double x, y;
        store.vertex(unsigned(j), &x, &y);
        EXPECT_TRUE(same_bits(x, r[j].x) && same_bits(y, r[j].y))
            << "given " << to_code(r[j].x) << ", " << to_code(r[j].y) << "; stored " << x
            << ", " << y;
    }
}

TEST(agg_shape_builder, paint_keeps_the_colour_word_unchanged)
{
    agg::path_storage store;
    agg_shape_builder builder(&store);
    // Words such as 0x01fedcba, whose low bytes exceed the top one, would change if the colour
    // were premultiplied on the way.
    for (argb_color word :
         {0x00000000u, 0x00ffffffu, 0x7f123456u, 0xff000000u, 0x01fedcbau}) {
        std::unique_ptr<paint_handle> paint(builder.create_paint(word));
        ASSERT_TRUE(paint);
        EXPECT_EQ(static_cast<solid_paint&>(*paint).argb, word) << std::hex << word;
    }
    EXPECT_EQ(store.total_vertices(), 0u);
}

// A refused handle allocation returns null before anything reaches the
// store; the store ends with a polygon, so a premature start_new_path would
// show as an extra stop.
TEST(agg_shape_builder, failed_allocation_returns_null_and_leaves_the_store)
{
    agg::path_storage store;
    agg_shape_builder builder(&store);
    build(builder, test_polygon({tri}));
    const std::string before = listing(store);

    const test_polygon p({two});
    // The record is made before arming because record() fills a vector, and that allocation could
    // take the refusal meant for create_path.
    const polygon_f record = p.record();
    alloc_fault_arm(1);
    path_handle* path = builder.create_path(record);
    // Read before the next arm, so that each refusal is credited to its own call.
    const bool path_refused = alloc_fault_fired();
    alloc_fault_arm(1);
    paint_handle* paint = builder.create_paint(0xff000000u);
    const bool paint_refused = alloc_fault_fired();
    // Disarmed before the checks, since listing and the test macros may allocate themselves.
    alloc_fault_disarm();

    EXPECT_TRUE(path_refused && paint_refused);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(paint, nullptr);
    EXPECT_EQ(listing(store), before);
    // Both are null when the test passes, and deleting null does nothing; otherwise this frees
    // what was returned. The checks above are EXPECT, so a failure still gets here.
    delete path;
    delete paint;
}

} // namespace
