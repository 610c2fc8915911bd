#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_fault.h"
#include "app/benchmark_step.h"
#include "app/benchmark_wiring.h"
#include "app/overlay_text.h"
#include "app/results_overlay.h"
#include "harness/geometry.h"

namespace {

const int width = benchmark_image_width, height = benchmark_image_height;
const long further_steps = 20000;
// Growth of the resident set that still counts as flat: page-granular
// noise from the allocator and the test framework. A step that kept 32
// bytes would add more than this over the steps; one that allocated at all
// is caught by the allocation count.
const long rss_noise_kb = 512;

struct image
{
    std::vector<unsigned char> pixels = std::vector<unsigned char>(width * height * 4);
    agg::rendering_buffer rbuf{pixels.data(), width, height, width * 4};
};

// Resident set size of this process in kilobytes, from /proc/self/statm.
long resident_kb()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long size = 0, resident = -1;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Everything a finished run shows: the suite's sums and counts, the overlay
// lines, and the overlay drawn over a white window-sized buffer.
struct shown_results
{
    std::vector<int32_t> elapsed_us, run_counts;
    std::vector<std::string> lines;
    std::vector<unsigned char> overlay;

    explicit shown_results(const benchmark_suite& suite)
    {
        for (int32_t s = 0; s < suite.slot_count(); ++s) {
            elapsed_us.push_back(suite.elapsed_us[s]);
            run_counts.push_back(suite.run_counts[s]);
        }
        for (int32_t s = 0; s < suite.started_count(); ++s) {
            char line[overlay_line_capacity];
            const float ms =
                overlay_average_ms(suite.slot_elapsed_us(s), suite.slot_run_count(s));
            EXPECT_TRUE(format_overlay_line(line, sizeof line, suite.slot_filler_name(s),
                                            suite.slot_test_name(s), ms));
            lines.push_back(line);
        }
        image window;
        std::memset(window.pixels.data(), 255, window.pixels.size());
        draw_results_overlay(window.rbuf, suite);
        overlay = window.pixels;
    }
};

TEST(soak, steps_after_the_finish_keep_memory_flat_and_results_unchanged)
{
    image img;
    filler_kit* kit = nullptr;
    benchmark_suite* suite = nullptr;
    wire_benchmark(img.rbuf, kit, suite);
    ASSERT_TRUE(suite);
    // What is soaked is the finished suite; a few runs per test grow AGG's
    // cell blocks to the size every later run would need.
    suite->iteration_limit = 9;
    long steps = 0;
    while (!suite->finished()) {
        run_benchmark_step(img.rbuf, suite, benchmark_target(kit));
        ASSERT_LT(++steps, 10000) << "the suite never finishes";
    }
    const shown_results before(*suite);
    ASSERT_EQ(before.lines.size(), 6u);
    for (int32_t runs : before.run_counts) EXPECT_EQ(runs, 10);

    alloc_fault_disarm();
    const long rss_before = resident_kb();
    ASSERT_GT(rss_before, 0);
    for (long i = 0; i < further_steps; ++i)
        run_benchmark_step(img.rbuf, suite, benchmark_target(kit));
    const long rss_after = resident_kb();
    std::printf("resident before %ld kB, after %ld further steps %ld kB\n", rss_before,
                further_steps, rss_after);
    EXPECT_EQ(alloc_fault_count(), 0) << "the steps allocated";
    EXPECT_LE(rss_after - rss_before, rss_noise_kb);

    EXPECT_TRUE(suite->finished());
    const shown_results after(*suite);
    EXPECT_EQ(after.elapsed_us, before.elapsed_us);
    EXPECT_EQ(after.run_counts, before.run_counts);
    EXPECT_EQ(after.lines, before.lines);
    EXPECT_TRUE(after.overlay == before.overlay);
    // A finished suite fills nothing: the last step left the image white.
    EXPECT_TRUE(std::all_of(img.pixels.begin(), img.pixels.end(),
                            [](unsigned char c) { return c == 255; }));
    release_benchmark(kit, suite);
}

} // namespace
