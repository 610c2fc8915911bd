#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/overlay_text.h"
#include "app/results_overlay.h"
#include "harness/benchmark_suite.h"
#include "recording_fakes.h"
#include "harness/geometry.h"

namespace {

constexpr int width = benchmark_image_width;
constexpr int height = benchmark_image_height;

char* copy_name(const std::string& s)
{
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// A suite of test_count empty tests and one fake filler whose first
// started slots have run, each slot with its own average.
struct overlay_fixture
{
    event_log log;
    benchmark_suite suite;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(width * height * 4, 255);
    agg::rendering_buffer buffer;

    overlay_fixture(int32_t test_count, int32_t started)
    {
        test_case** tests = new test_case*[test_count];
        char** test_names = new char*[test_count];
        for (int32_t i = 0; i < test_count; ++i) {
            tests[i] = new test_case();
            test_names[i] = copy_name("QT Polygon " + std::to_string(i));
        }
        filler** fillers = new filler* [1] { new fake_filler(log, 0) };
        char** filler_names = new char* [1] { copy_name("AGG filler") };
        EXPECT_TRUE(suite.setup(tests, test_names, test_count, fillers, filler_names, 1));
        suite.current = started - 1;
        for (int32_t s = 0; s < started; ++s) {
            suite.elapsed_us[s] = 1000 * (s + 1);
            suite.run_counts[s] = 1;
        }
        buffer.attach(pixels.data(), width, height, width * 4);
    }

    void drop_test_name(int32_t index)
    {
        delete[] suite.test_names[index];
        suite.test_names[index] = nullptr;
    }

    const uint8_t* pixel(int x, int y) const
    {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    static bool white(const uint8_t* p)
    {
        return p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
    }
    bool row_range_touched(int y_begin, int y_end) const
    {
        for (int y = y_begin; y < y_end; ++y)
            for (int x = 0; x < width; ++x)
                if (!white(pixel(x, y))) return true;
        return false;
    }
    // The upper part of the glyphs standing on baseline y: clear of the
    // previous line's descenders.
    bool line_drawn_at(int baseline) const
    {
        return row_range_touched(baseline - 7, baseline);
    }
};

// Every pixel the text touches is opaque white blended with opaque red: the
// channels are in BGRA order and nothing else is painted.
void expect_only_red_ink(const overlay_fixture& f)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = f.pixel(x, y);
            if (overlay_fixture::white(p)) continue;
            ASSERT_TRUE(p[2] == 255 && p[3] == 255 && p[0] == p[1] && p[0] < 255)
                << "pixel (" << x << ", " << y << ") b g r a = " << int(p[0]) << " "
                << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
            ASSERT_GE(x, 4) << "ink left of x = 5 in row " << y;
        }
}

TEST(results_overlay, one_line_per_started_slot_at_baselines_15_to_95)
{
    // Eight tests, six started: unstarted slots draw nothing.
    overlay_fixture f(8, 6);
    draw_results_overlay(f.buffer, f.suite);
    for (int s = 0; s < 6; ++s) EXPECT_TRUE(f.line_drawn_at(15 + 16 * s)) << "line " << s;
    // Descenders reach a few pixels below the last baseline, no further.
    EXPECT_FALSE(f.row_range_touched(95 + 5, height));
    expect_only_red_ink(f);
}

TEST(results_overlay, a_slot_without_a_name_leaves_its_gap)
{
    overlay_fixture f(6, 6);
    f.drop_test_name(2);
    draw_results_overlay(f.buffer, f.suite);
    const bool expected[] = {true, true, false, true, true, true};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(f.line_drawn_at(15 + 16 * s), expected[s]) << "line " << s;
    EXPECT_FALSE(f.row_range_touched(95 + 5, height));
}

TEST(results_overlay, a_block_taller_than_the_window_keeps_its_last_line_at_479)
{
    // 31 lines: the first baseline is -1, the second 15, the last 479.
    overlay_fixture f(31, 31);
    draw_results_overlay(f.buffer, f.suite);
    for (int s = 1; s < 31; ++s)
        EXPECT_TRUE(f.line_drawn_at(-1 + 16 * s)) << "line " << s;
    expect_only_red_ink(f);
}

TEST(results_overlay, a_suite_that_has_not_started_draws_nothing)
{
    overlay_fixture f(6, 0);
    draw_results_overlay(f.buffer, f.suite);
    EXPECT_FALSE(f.row_range_touched(0, height));
}

} // namespace
