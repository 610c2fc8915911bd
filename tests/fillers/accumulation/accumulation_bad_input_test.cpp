// Input the filler must survive: coordinates far outside the image, NaN and
// infinite matrices, overflowing ones, degenerate rings, repeated vertices,
// spikes. Whatever it draws stays inside the image (canaries), matches the
// exact coverage where there is one, and leaves the buffer clean: the next
// fill on the same filler draws exactly what a fresh filler draws.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "accumulation_test_support.h"
#include "integrated_winding.h"

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// Every pixel of image within half a level (and slack) of the exact
// coverage of rings under m, or a message naming the first that is not.
std::string off_exact(const canary_image& image, const rings_f& rings, fill_rule rule,
                      const matrix_f& m, double tolerance = 0.5 + slack)
{
    const std::vector<double> a =
        integrated_winding(mapped_rings(rings, m), image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double exact =
                255 * rule_coverage(a[size_t(y) * image.width + x], rule);
            if (std::fabs(image.coverage(x, y) - exact) > tolerance)
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(image.coverage(x, y)) + ", exact " +
                       std::to_string(exact) + "\n" + as_code(rings, m);
        }
    return "";
}

struct far_case
{
    const char* name;
    rings_f rings;
    matrix_f matrix;
};

// Exact coverage known: the filler must clip in double before any fixed
// point, or these come out wrong or crash.
const far_case far_cases[] = {
    {"wall from far left", {rectangle(-1e7f, -1e7f, 5.5f, 1e7f)}, matrix_f()},
    {"wall from far right", {rectangle(6.25f, -1e7f, 1e7f, 1e7f)}, matrix_f()},
    {"floor from far below", {rectangle(-1e7f, 7.75f, 1e7f, 1e7f)}, matrix_f()},
    {"unit square scaled to cover all",
     {rectangle(0, 0, 1, 1)},
     make_matrix(1e7f, 0, 0, 1e7f, 0, 0)},
    {"thin triangle from far away",
     {{{-1e7f, 3.5f}, {9.5f, 2.25f}, {9.5f, 7.75f}}},
     matrix_f()},
    {"steep triangle from far above",
     {{{4.5f, -1e7f}, {1.25f, 9.5f}, {11.5f, 8.0f}}},
     matrix_f()},
    {"all far away", {rectangle(1e7f, 1e7f, 2e7f, 2e7f)}, matrix_f()},
    {"all far left", {rectangle(-2e7f, 2, -1e7f, 6)}, matrix_f()},
    {"moved far and back",
     {rectangle(1e7f + 2, 3, 1e7f + 8.5f, 7.5f)},
     make_matrix(1, 0, 0, 1, -1e7f, 0)},
    {"beyond 1e30, mapped first", {rectangle(-1e32f, -1e32f, 1e32f, 5.5f)}, matrix_f()},
    {"scaled beyond 1e30",
     {rectangle(-1, -1, 1, 0.5f)},
     make_matrix(1e34f, 0, 0, 11, 0, 0)},
};

class far_test : public ::testing::TestWithParam<std::tuple<int, instruction_set>>
{};

TEST_P(far_test, matches_exact_coverage)
{
    const far_case& c = far_cases[std::get<0>(GetParam())];
    const instruction_set path = std::get<1>(GetParam());
    for (crossings mode : both_modes)
        for (fill_rule rule : {rule_non_zero, rule_even_odd}) {
            canary_image image(12, 10);
            fill_once(image, c.rings, rule, c.matrix, path, 0xff000000u, mode);
            EXPECT_EQ(image.changed_canary(), -1) << c.name;
            EXPECT_EQ(off_exact(image, c.rings, rule, c.matrix), "")
                << c.name << ", rule " << int(rule) << ", " << path_name(path)
                << " path, " << mode_name(mode);
        }
}

std::string far_case_name(const ::testing::TestParamInfo<far_test::ParamType>& info)
{
    std::string n = far_cases[std::get<0>(info.param)].name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n + "_" + path_name(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(far, far_test,
                         ::testing::Combine(::testing::Range(0,
                                                             int(std::size(far_cases))),
                                            ::testing::ValuesIn(available_paths())),
                         far_case_name);

// One filler draws a bad case, then a probe shape into a fresh image; the
// probe must come out byte for byte as a fresh filler draws it, which it
// cannot if the bad case left cells behind (or wrote outside the image).
struct bad_case
{
    const char* name;
    rings_f rings;
    matrix_f matrix;
    bool draws_nothing;
};

const ring_f square = rectangle(2.25f, 3.5f, 7.75f, 6.25f);

std::vector<bad_case> bad_cases()
{
    std::vector<bad_case> out;
    const char* fields[6] = {"sx", "shy", "shx", "sy", "tx", "ty"};
    for (int f = 0; f < 6; ++f)
        for (float v : {nan, inf, -inf}) {
            matrix_f m;
            float* e[6] = {&m.sx, &m.shy, &m.shx, &m.sy, &m.tx, &m.ty};
            *e[f] = v;
            out.push_back({fields[f], {square}, m, true});
        }
    out.push_back(
        {"overflow to infinity", {square}, make_matrix(3e38f, 0, 0, 3e38f, 0, 0), true});
    out.push_back({"overflow in the sum",
                   {rectangle(1e38f, 1e38f, 3e38f, 3e38f)},
                   make_matrix(1, 0, 1, 1, 3e38f, 0),
                   true});
    out.push_back({"NaN point", {{{1, 1}, {nan, 5}, {8, 8}}}, matrix_f(), true});
    out.push_back({"infinite point", {{{1, 1}, {inf, 5}, {8, 8}}}, matrix_f(), true});
    out.push_back({"no contour", {}, matrix_f(), true});
    out.push_back({"empty contour", {{}}, matrix_f(), true});
    out.push_back({"one vertex", {{{3.5f, 4.5f}}}, matrix_f(), true});
    out.push_back({"two vertices", {{{1.5f, 2.25f}, {9.75f, 8.5f}}}, matrix_f(), true});
    out.push_back(
        {"two vertices far", {{{-1e7f, 2.25f}, {1e7f, 8.5f}}}, matrix_f(), true});
    out.push_back({"zero matrix", {square}, make_matrix(0, 0, 0, 0, 4.5f, 4.5f), true});
    out.push_back(
        {"collapsed to a line", {square}, make_matrix(1, 0, 0, 0, 0, 4.5f), true});
    out.push_back({"clipped everywhere",
                   {{{-30, -40}, {50, 5}, {-20, 60}, {5.5f, -1e7f}}},
                   make_matrix(0.8f, 0.6f, -0.6f, 0.8f, 3, 4),
                   false});
    out.push_back({"long edges everywhere",
                   {{{0.5f, 0.5f}, {11.5f, 9.5f}, {11.5f, 0.25f}, {0.25f, 9.75f}}},
                   matrix_f(),
                   false});
    return out;
}

TEST(accumulation_bad_input, draws_safely_and_leaves_the_buffer_clean)
{
    const rings_f probe = {{{0.3f, 0.2f}, {11.7f, 4.1f}, {6.2f, 9.9f}, {0.1f, 9.3f}}};
    for (crossings mode : both_modes)
    for (instruction_set path : available_paths()) {
        SCOPED_TRACE(mode_name(mode));
        canary_image fresh(12, 10);
        fill_once(fresh, probe, rule_non_zero, matrix_f(), path, 0xff000000u, mode);
        for (const bad_case& c : bad_cases()) {
            accumulation_filler filler(path, mode);
            accumulation_shape_builder builder(&filler);
            polygon_record bad(c.rings), good(probe);
            std::unique_ptr<path_handle> bad_path(builder.create_path(bad.record));
            std::unique_ptr<path_handle> probe_path(builder.create_path(good.record));
            std::unique_ptr<paint_handle> paint(builder.create_paint(0xff000000u));
            ASSERT_TRUE(bad_path && probe_path && paint);
            const fill_rule rules[] = {rule_non_zero, rule_even_odd, 7};
            for (fill_rule rule : rules) {
                canary_image image(12, 10);
                filler.fill(image.target, *bad_path, *paint, rule, c.matrix);
                EXPECT_EQ(image.changed_canary(), -1)
                    << c.name << ", " << path_name(path) << " path";
                if (c.draws_nothing) {
                    canary_image blank(12, 10);
                    EXPECT_EQ(image.image_bytes(), blank.image_bytes())
                        << c.name << " drew something on the " << path_name(path)
                        << " path";
                }
                canary_image after(12, 10);
                filler.fill(after.target, *probe_path, *paint, rule_non_zero, matrix_f());
                EXPECT_EQ(after.image_bytes(), fresh.image_bytes())
                    << "after " << c.name << " (rule " << int(rule) << ") on the "
                    << path_name(path) << " path the buffer was not clean";
            }
        }
    }
}

// Repeated vertices, spikes out and back (inside and far outside) and
// vertices on pixel corners, the image's sides included, change no coverage.
TEST(accumulation_bad_input, repeated_vertices_and_spikes_match_exact_coverage)
{
    const std::vector<rings_f> shapes = {
        {{{2.25f, 3.5f},
          {2.25f, 3.5f},
          {7.75f, 3.5f},
          {7.75f, 3.5f},
          {7.75f, 3.5f},
          {7.75f, 6.25f},
          {2.25f, 6.25f},
          {2.25f, 6.25f}}},
        {{{2.25f, 3.5f},
          {7.75f, 3.5f},
          {9.6f, 1.2f},
          {7.75f, 3.5f},
          {7.75f, 6.25f},
          {2.25f, 6.25f}}},
        {{{2.25f, 3.5f},
          {7.75f, 3.5f},
          {1e7f, -3e6f},
          {7.75f, 3.5f},
          {7.75f, 6.25f},
          {-1e7f, 1e7f},
          {7.75f, 6.25f},
          {2.25f, 6.25f}}},
        {{{2, 3}, {8, 3}, {8, 7}, {5, 7}, {5, 3}, {5, 7}, {2, 7}}},
        {{{1, 1}, {4, 1}, {4, 4}, {7, 4}, {7, 7}, {4, 7}, {4, 4}, {1, 4}}},
        // Edges on the image's own sides (the 12 x 10 image's clip lines).
        {rectangle(0, 0, 12, 10)},
        {rectangle(6, -3, 12, 4), rectangle(0, 7, 5, 10)},
    };
    for (crossings mode : both_modes)
        for (instruction_set path : available_paths())
            for (const rings_f& s : shapes)
                for (fill_rule rule : {rule_non_zero, rule_even_odd}) {
                    canary_image image(12, 10);
                    fill_once(image, s, rule, matrix_f(), path, 0xff000000u, mode);
                    EXPECT_EQ(image.changed_canary(), -1);
                    EXPECT_EQ(off_exact(image, s, rule, matrix_f()), "")
                        << path_name(path) << " path, " << mode_name(mode);
                }
}

} // namespace
