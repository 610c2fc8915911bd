/*
 * Runs single benchmark steps on an image in memory and inspects the pixels and the suite's
 * bookkeeping afterwards. Without a suite a step must leave only white; with a wired suite it must
 * clear, draw and report one run. The image has to be dirtied before each step, since a clear that
 * did nothing would otherwise go unnoticed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/benchmark_step.h"
#include "app/benchmark_wiring.h"
#include "harness/geometry.h"

namespace {

const int width = benchmark_image_width, height = benchmark_image_height;

struct counting_observer final : run_observer
{
    // One entry per reported run, so the length gives the number of runs.
    std::vector<int32_t> slots;
    void on_run(int32_t slot, int64_t, int64_t, int64_t) override
    {
        slots.push_back(slot);
    }
};

int count_bytes_other_than(const std::vector<unsigned char>& pixels, unsigned char v)
{
    int n = 0;
    for (unsigned char b : pixels) n += b != v;
    return n;
}

TEST(run_benchmark_step, clears_to_opaque_white_without_a_suite)
{
    // 0x5a differs from 255 in the alpha byte too, so a clear that misses alpha is counted.
    std::vector<unsigned char> pixels(width * height * 4, 0x5a);
    agg::rendering_buffer image(pixels.data(), width, height, width * 4);
    run_benchmark_step(image, nullptr, nullptr);
    EXPECT_EQ(count_bytes_other_than(pixels, 255), 0);
}

// Black on white: every pixel opaque grey, some black. Fills pixels with a
// colour that no step draws, so a skipped clear shows.
struct step_result
{
    int not_grey = 0;
    int black = 0;
};

step_result step_over_coloured_pixels(std::vector<unsigned char>& pixels,
                                      agg::rendering_buffer& image,
                                      benchmark_suite* suite, filler_kit* kit)
{
    // Bytes 1, 2, 3 are unequal and alpha is 4, so an uncleared pixel fails the grey check below
    // on both counts.
    for (size_t i = 0; i < pixels.size(); i += 4)
        std::memcpy(&pixels[i], "\x01\x02\x03\x04", 4);
    run_benchmark_step(image, suite, benchmark_target(kit));
    step_result r;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned char* p = &pixels[i];
        r.not_grey += !(p[0] == p[1] && p[1] == p[2] && p[3] == 255);
        r.black += p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    return r;
}

TEST(run_benchmark_step, clears_then_runs_exactly_one_iteration)
{
    std::vector<unsigned char> pixels(width * height * 4, 0);
    agg::rendering_buffer image(pixels.data(), width, height, width * 4);
    filler_kit* kit = nullptr;
    benchmark_suite* suite = nullptr;
    wire_benchmark(image, kit, suite);
    ASSERT_TRUE(suite);
    counting_observer observer;
    suite->observer = &observer;

    for (int step = 1; step <= 2; ++step) {
        const step_result r = step_over_coloured_pixels(pixels, image, suite, kit);
        EXPECT_EQ(r.not_grey, 0) << "step " << step;
        EXPECT_GT(r.black, 0) << "step " << step;
        // The expected list is step copies of slot 0. After step 2 it is {0, 0}: a step that ran
        // nothing or ran twice changes the length, and one that moved on to another slot changes a
        // value.
        EXPECT_EQ(observer.slots, std::vector<int32_t>(step, 0)) << "step " << step;
        EXPECT_EQ(suite->slot_run_count(0), step);
    }

    // The observer lives on this test's stack, so the suite drops its pointer before being
    // released.
    suite->observer = nullptr;
    release_benchmark(kit, suite);
}

} // namespace
