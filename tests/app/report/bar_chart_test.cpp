// The bar chart drawn directly: as many fillers as a run compares, each in
// a colour of its own, a legend that wraps instead of running off the
// image, and a missing value marked with its note's word.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "app/report/bar_chart.h"
#include "fillers/multi/multi_handles.h"

namespace {

struct chart_image
{
    std::vector<unsigned char> pixels =
        std::vector<unsigned char>(size_t(bar_chart_width) * bar_chart_height * 4);
    agg::rendering_buffer buffer{pixels.data(), bar_chart_width, bar_chart_height,
                                 bar_chart_width * 4};
    // B, G, R of pixel (x, y).
    const unsigned char* at(int x, int y) const
    {
        return &pixels[(size_t(y) * bar_chart_width + x) * 4];
    }
    bool is(int x, int y, agg::rgba8 c) const
    {
        const unsigned char* p = at(x, y);
        return p[2] == c.r && p[1] == c.g && p[0] == c.b;
    }
};

const char* const test_names[] = {"QT Polygon 1 e/o fill", "QT Polygon 1 n/z fill"};
const char* const filler_names[] = {
    "AGG filler",     "AGG filler, clipped", "Accumulation filler", "Cairo filler",
    "Qt filler",      "FreeType filler",     "libart filler",       "stb_truetype filler",
    "Exact coverage", "Filler ten",          "Filler eleven",       "Filler twelve"};
const int32_t fillers = int32_t(std::size(filler_names));
static_assert(std::size(filler_names) == multi_max_parts, "as many as a run compares");

} // namespace

TEST(bar_chart, every_filler_a_colour_and_the_legend_wraps_inside_the_image)
{
    std::set<std::tuple<int, int, int>> colours;
    for (int32_t f = 0; f < fillers; ++f) {
        const agg::rgba8 c = bar_chart_color(f);
        colours.insert({c.r, c.g, c.b});
    }
    EXPECT_EQ(int(colours.size()), fillers);

    std::vector<double> medians(size_t(fillers) * 2, 1.0);
    chart_image image;
    const bar_chart_data data = {test_names, 2, filler_names, fillers, medians.data()};
    ASSERT_TRUE(draw_bar_chart(image.buffer, data));
    // Every filler's swatch lies inside the image, above the plot.
    for (int32_t f = 0; f < fillers; ++f) {
        bool found = false;
        for (int y = 30; y < 110 && !found; ++y)
            for (int x = 0; x < bar_chart_width && !found; ++x)
                found = image.is(x, y, bar_chart_color(f));
        EXPECT_TRUE(found) << "no legend swatch of " << filler_names[f];
    }
}

TEST(bar_chart, a_missing_value_shows_its_notes_word)
{
    // One filler, two tests; the second value missing, once as n/a and once
    // as failed: "failed" reaches higher up its slot than "n/a".
    auto ink_top = [](const char* note) {
        const double medians[] = {2.0, NAN};
        const char* const notes[] = {nullptr, note};
        chart_image image;
        bar_chart_data data = {test_names, 2, filler_names, 1, medians};
        data.notes = notes;
        EXPECT_TRUE(draw_bar_chart(image.buffer, data));
        // The second group's half of the plot, above its axis line.
        int top = bar_chart_height;
        for (int y = 80; y < bar_chart_height - 60; ++y)
            for (int x = bar_chart_width / 2 + 20; x < bar_chart_width - 20; ++x)
                if (image.at(x, y)[0] < 128) top = std::min(top, y);
        return top;
    };
    const int na = ink_top("n/a: draws only non-zero");
    const int failed = ink_top("failed: crashed (Segmentation fault) in run 117 of 201");
    const int no_note = ink_top(nullptr);
    EXPECT_LT(na, bar_chart_height) << "nothing marks the missing value";
    EXPECT_EQ(no_note, na) << "without a note it reads n/a";
    EXPECT_LT(failed, na - 5) << "failed is the longer word";
}
