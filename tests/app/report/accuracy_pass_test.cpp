#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/report/accuracy_pass.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "tools/polygon_stats.h"
#include "tools/polygon_stats_winding.h"

// The accuracy pass: the figures of one frame worked out by hand, the worse
// of two frames, and the exact frames against an independent area sweep.

namespace {

// A w x h BGRA image whose pixel i has coverage levels[i] of black over white.
struct level_image
{
    level_image(int w, int h, const std::vector<int>& levels)
        : bytes(size_t(w) * size_t(h) * 4),
          buffer(bytes.data(), unsigned(w), unsigned(h), w * 4)
    {
        for (size_t i = 0; i < levels.size(); ++i) {
            const uint8_t v = uint8_t(255 - levels[i]);
            bytes[i * 4] = bytes[i * 4 + 1] = bytes[i * 4 + 2] = v;
            bytes[i * 4 + 3] = 255;
        }
    }
    std::vector<uint8_t> bytes;
    agg::rendering_buffer buffer;
};

struct frame_case
{
    const char* what;
    std::vector<int> levels;   // drawn, 4 x 2 pixels
    std::vector<double> exact; // coverage 0..1
    double area_error_pct, mean_abs_error, max_abs_error;
    int64_t pixels_off_16;
};

TEST(accuracy_pass, frame_figures_by_hand)
{
    const frame_case cases[] = {
        // Pixels 0 and 1 touched; 6 untouched pixels do not dilute the mean.
        {"exact", {255, 51, 0, 0, 0, 0, 0, 0}, {1, 0.2, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0},
        {"one level dark on each edge",
         {255, 52, 0, 0, 0, 0, 0, 0},
         {1, 0.2, 0, 0, 0, 0, 0, 0},
         100.0 / 306,
         0.5,
         1,
         0},
        // 255 + 0 drawn against 127.5 + 127.5 exact: same area, far off.
        {"rule applied to the summed winding",
         {255, 0, 0, 0, 0, 0, 0, 0},
         {0.5, 0.5, 0, 0, 0, 0, 0, 0},
         0,
         127.5,
         127.5,
         2},
        {"drawn where nothing is",
         {0, 0, 0, 20, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0.5},
         (20 - 127.5) / 127.5 * 100,
         (20 + 127.5) / 2,
         127.5,
         2},
    };
    for (const frame_case& c : cases) {
        SCOPED_TRACE(c.what);
        level_image image(4, 2, c.levels);
        const accuracy_figures f = measure_frame(image.buffer, c.exact.data());
        EXPECT_TRUE(f.measured);
        EXPECT_NEAR(f.area_error_pct, c.area_error_pct, 1e-9);
        EXPECT_NEAR(f.mean_abs_error, c.mean_abs_error, 1e-9);
        EXPECT_NEAR(f.max_abs_error, c.max_abs_error, 1e-9);
        EXPECT_EQ(f.pixels_off_16, c.pixels_off_16);
    }
}

TEST(accuracy_pass, worse_of_two_frames_figure_by_figure)
{
    accuracy_figures total;
    merge_worse(total, accuracy_figures()); // an unmeasured frame changes nothing
    EXPECT_FALSE(total.measured);
    accuracy_figures a, b;
    a.measured = b.measured = true;
    a.area_error_pct = -3, a.mean_abs_error = 1, a.max_abs_error = 90,
    a.pixels_off_16 = 4;
    b.area_error_pct = 2, b.mean_abs_error = 2, b.max_abs_error = 10, b.pixels_off_16 = 7;
    merge_worse(total, a);
    merge_worse(total, b);
    EXPECT_TRUE(total.measured);
    EXPECT_EQ(total.area_error_pct, -3); // the larger magnitude, sign kept
    EXPECT_EQ(total.mean_abs_error, 2);
    EXPECT_EQ(total.max_abs_error, 90);
    EXPECT_EQ(total.pixels_off_16, 7);
}

TEST(accuracy_pass, error_image_is_red_where_too_dark_blue_where_too_light)
{
    level_image drawn(4, 2, {10, 0, 255, 100, 0, 0, 0, 0});
    const std::vector<double> exact = {0, 40.0 / 255, 1, 100.0 / 255, 0, 0, 0, 0};
    level_image out(4, 2, {});
    draw_error_image(drawn.buffer, exact.data(), out.buffer);
    const uint8_t* p = out.bytes.data(); // B, G, R per pixel
    EXPECT_EQ(p[0], 215);                // too dark by 10: red, faded by 40
    EXPECT_EQ(p[1], 215);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[4], 255); // too light by 40: blue, fully saturated at 64
    EXPECT_EQ(p[5], 95);
    EXPECT_EQ(p[6], 95);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(p[i], 255) << i; // agrees: white
}

// Every exact frame's total coverage against an independent sweep of the
// same ring under the same matrix, clipped to the image.
TEST(accuracy_pass, exact_frames_cover_the_area_of_each_test_frame)
{
    exact_frames frames;
    const int32_t last_run = 200;
    ASSERT_TRUE(frames.compute(last_run, 640, 480));
    const point_f* data[3] = {polygon_1_points, polygon_2_points, polygon_3_points};
    const int32_t counts[3] = {polygon_1_vertex_count, polygon_2_vertex_count,
                               polygon_3_vertex_count};
    const clip_rect image = {0, 0, 640, 480};
    for (int32_t t = 0; t < polygon_test_count; ++t) {
        for (bool last : {false, true}) {
            SCOPED_TRACE(std::string(polygon_test_names[t]) +
                         (last ? " last" : " first"));
            const double* c = frames.coverage(t, last);
            ASSERT_NE(c, nullptr);
            double area = 0;
            for (int i = 0; i < 640 * 480; ++i) area += c[i];
            const std::vector<point_d> ring = transform_ring(
                data[t / 2], counts[t / 2], polygon_test_matrix(last ? last_run : 0));
            const winding_areas swept = measure_winding_areas(ring, &image, 128);
            const double want = t % 2 ? swept.non_zero : swept.even_odd;
            EXPECT_NEAR(area, want, want * 1e-4);
        }
    }
    EXPECT_EQ(frames.coverage(polygon_test_count, false), nullptr);
}

// Two opaque squares, red then blue over it, each edge on a pixel boundary
// but blue's left edge halfway through a column: the composed inks by hand,
// per channel (ink = 1 - value / 255), blue over red where they overlap and
// half of each in the split column. Then one drawn channel 40 levels off
// counts as the pixel's error while the other two agree.
TEST(accuracy_pass, exact_frames_compose_shapes_in_colour_channel_by_channel)
{
    // Source coordinates; run 0's matrix shifts them by the start offset.
    const point_f red_square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const point_f blue_square[] = {{5.5f, 0}, {20, 0}, {20, 10}, {5.5f, 10}};
    const point_f* red_contour[] = {red_square};
    const point_f* blue_contour[] = {blue_square};
    const int32_t four = 4;
    const polygon_f red = {red_contour, &four, 1}, blue = {blue_contour, &four, 1};
    const polygon_f* shapes[] = {&red, &blue};
    const argb_color colors[] = {0xffff0000u, 0x800000ffu}; // alpha is not applied
    const fill_rule rules[] = {rule_non_zero, rule_even_odd};
    const test_definition test = {"squares", shapes, colors, rules, 2};

    const int w = 40, h = 30;
    exact_frames frames;
    ASSERT_TRUE(frames.compute(&test, 1, 0, w, h));
    const exact_frame f = frames.frame(0, false);
    ASSERT_TRUE(f.ink);
    ASSERT_EQ(f.channels, 3);
    EXPECT_EQ(frames.coverage(0, false), nullptr); // not a grey test
    const matrix_f m = polygon_test_matrix(0);
    ASSERT_EQ(m.sx, 1.0f);
    ASSERT_EQ(m.shy, 0.0f);
    const int dx = int(m.tx), dy = int(m.ty);
    ASSERT_EQ(float(dx), m.tx);
    ASSERT_EQ(float(dy), m.ty);
    auto ink = [&](int x, int y) {
        const double* p = f.ink + (size_t(y + dy) * w + size_t(x + dx)) * 3;
        return std::vector<double>{p[0], p[1], p[2]};
    };
    const std::vector<double> white = {0, 0, 0}, red_ink = {1, 1, 0}, blue_ink = {0, 1, 1};
    EXPECT_EQ(ink(2, 5), red_ink);
    EXPECT_EQ(ink(7, 5), blue_ink);
    EXPECT_EQ(ink(15, 5), blue_ink);
    EXPECT_EQ(ink(25, 5), white);
    EXPECT_EQ(ink(5, 5), (std::vector<double>{0.5, 1, 0.5})); // half blue over red

    // The exact image, drawn, then one channel of one pixel 40 levels off.
    std::vector<uint8_t> bytes(size_t(w) * h * 4);
    agg::rendering_buffer drawn(bytes.data(), w, h, w * 4);
    draw_exact_image(f, drawn);
    EXPECT_EQ(drawn.row_ptr(5 + dy)[(5 + dx) * 4 + 0], 128); // 255 * 0.5, rounded
    EXPECT_EQ(drawn.row_ptr(5 + dy)[(5 + dx) * 4 + 2], 128);
    const accuracy_figures rounded = measure_frame(drawn, f);
    EXPECT_LE(rounded.max_abs_error, 0.5);
    EXPECT_EQ(rounded.pixels_off_16, 0);
    drawn.row_ptr(5 + dy)[(2 + dx) * 4 + 1] = 40; // green of a red pixel: ink 215, not 255
    const accuracy_figures off = measure_frame(drawn, f);
    EXPECT_DOUBLE_EQ(off.max_abs_error, 40.0);
    EXPECT_EQ(off.pixels_off_16, 1);
    // The area: 40 levels of one channel of three, against the exact total
    // ink of the mean of the channels.
    EXPECT_LT(off.area_error_pct, rounded.area_error_pct);
}

} // namespace

