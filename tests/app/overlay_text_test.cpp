/*
 * Checks the overlay's text through tables of cases: where a block of lines starts, how an average
 * is printed, and what happens to a line too long for its buffer. The tests share no state, and a
 * failing row is identified by the input streamed after its check.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/overlay_text.h"

namespace {

struct baseline_case
{
    int32_t lines;
    int32_t first;
    int32_t last;
};

TEST(overlay_text, baselines_start_at_15_until_the_block_passes_479)
{
    // The step is 16, so 30 lines end at 15 + 16 * 29 = 479. A 31st would end at 495, so the whole
    // block moves up by 16 and starts at -1, keeping the last line at 479.
    const baseline_case cases[] = {
        {1, 15, 15}, {6, 15, 95}, {30, 15, 479}, {31, -1, 479}, {40, -145, 479},
    };
    for (const baseline_case& c : cases) {
        const int32_t first = overlay_first_baseline(c.lines);
        EXPECT_EQ(first, c.first) << c.lines << " lines";
        EXPECT_EQ(first + overlay_line_step * (c.lines - 1), c.last)
            << c.lines << " lines";
    }
}

struct average_case
{
    int32_t elapsed_us;
    int32_t runs;
    const char* line;
};

TEST(overlay_text, average_is_printed_as_a_32_bit_float_in_milliseconds)
{
    // 100000 us over 201 runs is 497.512 us, hence 0.497512 ms.
    const average_case cases[] = {
        {2500, 1, "AGG filler: QT Polygon 1 e/o fill 2.500000 ms"},
        {100000, 201, "AGG filler: QT Polygon 1 e/o fill 0.497512 ms"},
        // A double quotient would print 614.212881.
        {123456789, 201, "AGG filler: QT Polygon 1 e/o fill 614.212891 ms"},
    };
    for (const average_case& c : cases) {
        char line[overlay_line_capacity];
        ASSERT_TRUE(format_overlay_line(line, sizeof line, "AGG filler",
                                        "QT Polygon 1 e/o fill",
                                        overlay_average_ms(c.elapsed_us, c.runs)));
        EXPECT_STREQ(line, c.line) << c.elapsed_us << " us / " << c.runs;
    }
}

struct length_case
{
    std::size_t test_name_length;
    bool fits;
};

// "F: <name> 2.500000 ms" is 15 characters plus the name.
TEST(overlay_text, a_line_that_does_not_fit_whole_is_refused_without_overflow)
{
    const length_case cases[] = {
        {184, true},  // 199 characters: the longest that fits
        {185, false}, // 200: no room for the terminator
        {400, false},
    };
    for (const length_case& c : cases) {
        const std::string name(c.test_name_length, 'n');
        const std::size_t guard = 16;
        char buffer[overlay_line_capacity + guard];
        // No expected text contains an X, so a write past the capacity shows up in the guard
        // bytes.
        std::memset(buffer, 'X', sizeof buffer);
        const bool ok =
            format_overlay_line(buffer, overlay_line_capacity, "F", name.c_str(), 2.5f);
        EXPECT_EQ(ok, c.fits) << c.test_name_length;
        // A refused line must leave an empty string, not a truncated one.
        const std::string expected =
            c.fits ? "F: " + name + " 2.500000 ms" : std::string();
        EXPECT_EQ(std::string(buffer), expected) << c.test_name_length;
        for (std::size_t i = overlay_line_capacity; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'X') << "byte " << i << " written";
    }
}

} // namespace
