// The composition that puts several fillers in one suite: composite handles
// made through every part builder, adapters that hand each filler its own
// parts, a composite target that flushes only the part last drawn into, and
// release exactly once on every path, the failing ones included.
#include <memory>

#include <gtest/gtest.h>

#include "alloc_fault.h"
#include "app/filler_table.h"
#include "fillers/multi/filler_lineup.h"
#include "fillers/multi/multi_filler.h"
#include "fillers/multi/multi_render_target.h"
#include "fillers/multi/multi_shape_builder.h"
#include "harness/owned_names.h"
#include "harness/test_case.h"
#include "recording_fakes.h"

namespace {

const point_f square_points[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
const point_f* const square_start = square_points;
const int32_t square_count = 4;
const polygon_f square = {&square_start, &square_count, 1};

// Two fillers, each with its own log, builder and target.
struct two_parts
{
    event_log logs[2];
    fake_builder builder_a{logs[0]}, builder_b{logs[1]};
    fake_target target_a, target_b;
    shape_builder* builders[2] = {&builder_a, &builder_b};
    render_target* targets[2] = {&target_a, &target_b};
    multi_shape_builder builder{builders, 2};
    multi_render_target target{targets, 2};
};

TEST(multi_composition_test,
     each_adapter_fills_with_its_own_parts_and_flushes_its_own_target)
{
    two_parts p;
    // Part b's handles get other ids than part a's.
    p.builder_b.next_path = 7;
    p.builder_b.next_paint = 5;
    std::unique_ptr<path_handle> path(p.builder.create_path(square));
    std::unique_ptr<paint_handle> paint(p.builder.create_paint(0xff102030u));
    ASSERT_TRUE(path && paint);
    fake_filler* real_b = new fake_filler(p.logs[1], 1);
    multi_filler adapter_b(real_b, 1);

    p.target.flush(); // nothing drawn yet: no part to flush
    EXPECT_EQ(p.target_a.flushes + p.target_b.flushes, 0);

    matrix_f m;
    m.tx = 3;
    adapter_b.fill(p.target, *path, *paint, rule_non_zero, m);
    p.target.flush();
    EXPECT_EQ(p.logs[1].count("fill f1 p7 c5 r1"), 1);
    ASSERT_EQ(real_b->matrices.size(), 1u);
    EXPECT_EQ(real_b->matrices[0].tx, 3);
    EXPECT_EQ(p.target_a.flushes, 0);
    EXPECT_EQ(p.target_b.flushes, 1);
    EXPECT_EQ(p.target.active, &p.target_b);
}

TEST(multi_composition_test, composite_handles_hold_and_release_one_part_per_builder)
{
    two_parts p;
    p.builder.begin();
    path_handle* path = p.builder.create_path(square);
    paint_handle* paint = p.builder.create_paint(0xff000000u);
    p.builder.end();
    for (event_log& log : p.logs) {
        EXPECT_EQ(log.events,
                  (std::vector<std::string>{"begin", "create_path 0",
                                            "create_paint 0 4278190080", "end"}));
    }
    delete path;
    delete paint;
    for (event_log& log : p.logs) {
        EXPECT_EQ(log.deletions["path 0"], 1);
        EXPECT_EQ(log.deletions["paint 0"], 1);
    }
}

struct part_failure
{
    const char* name;
    int failing_part;
    bool path; // the path fails, else the paint
};

const part_failure part_failures[] = {
    {"first part's path", 0, true},
    {"second part's path", 1, true},
    {"first part's paint", 0, false},
    {"second part's paint", 1, false},
};

TEST(multi_composition_test, a_failing_part_yields_null_and_releases_the_others_once)
{
    for (const part_failure& c : part_failures) {
        SCOPED_TRACE(c.name);
        two_parts p;
        fake_builder& failing = c.failing_part == 0 ? p.builder_a : p.builder_b;
        (c.path ? failing.fail_path_at : failing.fail_paint_at) = 0;
        if (c.path) {
            EXPECT_EQ(p.builder.create_path(square), nullptr);
        } else {
            EXPECT_EQ(p.builder.create_paint(0xff000000u), nullptr);
        }
        const std::string made = c.path ? "path 0" : "paint 0";
        // Parts before the failing one were made and are released once;
        // parts after it are never asked.
        EXPECT_EQ(p.logs[0].deletions[made], c.failing_part == 1 ? 1 : 0);
        EXPECT_EQ(p.logs[1].count(c.path ? "create_path 0" : "create_paint 0 4278190080"),
                  c.failing_part == 1 ? 1 : 0);
        EXPECT_EQ(p.logs[1].deletions[made], 0);
    }
}

TEST(multi_composition_test, an_adapter_deletes_its_filler_once)
{
    event_log log;
    delete new multi_filler(new fake_filler(log, 4), 0);
    EXPECT_EQ(log.deletions["filler 4"], 1);
}

// Every nothrow allocation on the way from nothing to a built test case is
// refused in turn: each attempt either fails cleanly (null, nothing kept) or
// succeeds, and the run ends in a success once every allocation is allowed.
TEST(multi_composition_test, lineup_and_build_survive_every_refused_allocation)
{
    // Every filler of the table, so each factory's failure paths are walked.
    const int32_t count = filler_table_size();
    ASSERT_LE(count, multi_max_parts);
    std::vector<const filler_descriptor*> all;
    for (int32_t i = 0; i < count; ++i) all.push_back(&filler_table_entry(i));
    std::vector<uint8_t> pixels(64 * 4 * 48, 255);
    const bgra_image image = {pixels.data(), 64, 48, 64 * 4};
    const polygon_f* polygons[1] = {&square};
    const argb_color colors[1] = {0xff000000u};
    const fill_rule rules[1] = {rule_even_odd};

    bool succeeded = false;
    for (int64_t k = 1; k < 1000 && !succeeded; ++k) {
        SCOPED_TRACE("refused allocation " + std::to_string(k));
        alloc_fault_arm(k);
        filler_lineup* lineup = filler_lineup::create(image, all.data(), count);
        owned_filler_array fillers;
        owned_name_array names;
        test_case* tc = nullptr;
        if (lineup && lineup->take_fillers(fillers, names))
            tc = build_test_case(lineup->builder(), polygons, colors, rules, 1);
        const bool fired = alloc_fault_fired();
        alloc_fault_disarm();
        if (tc) {
            for (int32_t f = 0; f < lineup->count(); ++f)
                tc->execute(*fillers[f], lineup->target(), matrix_f());
        }
        EXPECT_EQ(fired, tc == nullptr);
        succeeded = !fired;

        delete tc;
        fillers.reset(); // the fillers before the targets they drew into
        names.reset();
        delete lineup;
    }
    EXPECT_TRUE(succeeded);
}

} // namespace
