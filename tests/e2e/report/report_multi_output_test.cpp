#include <gtest/gtest.h>

#include "report_test_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "app/report/bar_chart.h"
#include "png_reader.h"
#include "polygons/polygon_test_set.h"

// Checks what one real run of the report with all four fillers left in
// REPORT_MULTI_DIR (made by the CTest fixture "report.multi_run"):
// stdout.txt, results.json and chart.png.

namespace {

const std::string output_dir = REPORT_MULTI_DIR;
const char* const fillers[4] = {"AGG filler", "Cairo filler", "Qt filler",
                                "FreeType filler"};

std::vector<std::string> stdout_lines()
{
    return read_lines(output_dir + "/stdout.txt");
}

std::string slot_name(int s)
{
    return std::string(fillers[s / polygon_test_count]) + "/" +
           polygon_test_names[s % polygon_test_count];
}

// Median column of the statistics table, per slot; empty when a row is
// missing or out of order.
std::vector<double> table_medians(const std::vector<std::string>& lines)
{
    std::vector<double> medians;
    size_t header = 0;
    while (header < lines.size() && lines[header].compare(0, 5, "test ") != 0) ++header;
    for (int s = 0; s < 4 * polygon_test_count; ++s) {
        if (header + 1 + s >= lines.size()) return {};
        const std::string& row = lines[header + 1 + s];
        const std::string name = slot_name(s);
        if (row.compare(0, name.size() + 1, name + " ") != 0) return {};
        double runs, mean, median;
        if (std::sscanf(row.c_str() + name.size(), "%lf %lf %lf", &runs, &mean,
                        &median) != 3)
            return {};
        medians.push_back(median);
    }
    return medians;
}

TEST(report_multi_output, overlay_lines_cover_every_slot_filler_by_filler)
{
    const std::vector<std::string> lines = stdout_lines();
    ASSERT_GE(lines.size(), 24u);
    const std::regex average(" [0-9]+\\.[0-9]{6} ms");
    for (int s = 0; s < 24; ++s) {
        const std::string prefix =
            std::string(fillers[s / 6]) + ": " + polygon_test_names[s % 6];
        EXPECT_EQ(lines[s].compare(0, prefix.size(), prefix), 0) << lines[s];
        EXPECT_TRUE(std::regex_match(lines[s].substr(prefix.size()), average))
            << lines[s];
    }
}

TEST(report_multi_output, comparison_table_gives_each_median_and_its_ratio_to_agg)
{
    const std::vector<std::string> lines = stdout_lines();
    const std::vector<double> medians = table_medians(lines);
    ASSERT_EQ(medians.size(), 24u);

    size_t at = 0;
    while (at < lines.size() && lines[at] != "median ms per run; x = ratio to AGG filler")
        ++at;
    ASSERT_LT(at + 2 + polygon_test_count, lines.size() + 1);
    const std::regex header("test +AGG filler +Cairo filler +Qt filler +FreeType filler");
    EXPECT_TRUE(std::regex_match(lines[at + 1], header)) << lines[at + 1];
    for (int t = 0; t < polygon_test_count; ++t) {
        const std::string& row = lines[at + 2 + t];
        SCOPED_TRACE(row);
        ASSERT_EQ(
            row.compare(0, std::strlen(polygon_test_names[t]), polygon_test_names[t]), 0);
        const char* p = row.c_str() + std::strlen(polygon_test_names[t]);
        for (int f = 0; f < 4; ++f) {
            double median = 0, ratio = 0;
            int used = 0;
            ASSERT_EQ(std::sscanf(p, " %lf ms x%lf%n", &median, &ratio, &used), 2);
            p += used;
            const double expected = medians[f * polygon_test_count + t];
            // Printed to 4 decimals: half a unit of the last, and the
            // binary rounding of a value that falls on that half.
            EXPECT_NEAR(median, expected, 5e-5 * (1 + 1e-9));
            EXPECT_NEAR(ratio, expected / medians[t], 0.006);
        }
        EXPECT_STREQ(p, "");
    }
}

TEST(report_multi_output, json_names_every_entry_filler_slash_test)
{
    const std::string json = read_file(output_dir + "/results.json");
    const std::regex run_name("\"run_name\": \"([^\"]*)\"");
    std::vector<std::string> names;
    for (std::sregex_iterator i(json.begin(), json.end(), run_name), end; i != end; ++i)
        if (names.empty() || names.back() != (*i)[1]) names.push_back((*i)[1]);
    ASSERT_EQ(names.size(), 24u);
    for (int s = 0; s < 24; ++s) EXPECT_EQ(names[s], slot_name(s));
}

// The accuracy table has a row of four figures per slot, the JSON the same
// four counters on every slot's iteration entry, and the accuracy chart
// sits beside the timing chart.
TEST(report_multi_output, accuracy_of_every_slot_in_table_json_and_chart)
{
    const std::vector<std::string> lines = stdout_lines();
    size_t at = 0;
    while (at < lines.size() &&
           lines[at].rfind("accuracy against exact coverage", 0) != 0)
        ++at;
    ASSERT_LT(at + 3 + 24, lines.size() + 1) << "no accuracy table";
    for (int s = 0; s < 24; ++s) {
        const std::string& row = lines[at + 3 + s];
        const std::string name = slot_name(s);
        ASSERT_EQ(row.compare(0, name.size() + 1, name + " "), 0) << row;
        double area = 0, mean = -1, max = -1;
        long long off = -1;
        ASSERT_EQ(std::sscanf(row.c_str() + name.size(), " %lf%% %lf %lf %lld", &area,
                              &mean, &max, &off),
                  4)
            << row;
        // Every filler here is anti-aliased and draws the same shapes: a few
        // per cent of area at most, and never an error beyond a full pixel.
        EXPECT_LT(std::fabs(area), 10.0) << row;
        EXPECT_GT(mean, 0.0) << row;
        EXPECT_LE(mean, max) << row;
        EXPECT_LE(max, 255.0) << row;
        EXPECT_GE(off, 0) << row;
    }

    const std::string json = read_file(output_dir + "/results.json");
    for (const char* counter :
         {"area_error_pct", "mean_abs_error", "max_abs_error", "pixels_off_16"}) {
        const std::regex key(std::string("\"") + counter + "\": [-+0-9.e]+");
        const auto found = std::distance(
            std::sregex_iterator(json.begin(), json.end(), key), std::sregex_iterator());
        EXPECT_EQ(found, 24) << counter;
    }

    rgb_image chart;
    std::string error;
    ASSERT_TRUE(read_png(output_dir + "/chart-accuracy.png", chart, error)) << error;
    EXPECT_EQ(chart.width, bar_chart_width);
    EXPECT_EQ(chart.height, bar_chart_height);
}

// Each filler's bars are found by their colour: six of them, one per test
// group from left to right, and within a group a longer median stands
// taller.
TEST(report_multi_output, chart_draws_a_bar_per_test_and_filler_ordered_by_median)
{
    rgb_image chart;
    std::string error;
    ASSERT_TRUE(read_png(output_dir + "/chart.png", chart, error)) << error;
    ASSERT_EQ(chart.width, bar_chart_width);
    ASSERT_EQ(chart.height, bar_chart_height);
    const std::vector<double> medians = table_medians(stdout_lines());
    ASSERT_EQ(medians.size(), 24u);

    const int below_legend = 70; // the legend's swatches lie above this row
    std::vector<std::vector<int>> tops(4);
    for (int f = 0; f < 4; ++f) {
        const agg::rgba8 c = bar_chart_color(f);
        int run_top = -1;
        for (int x = 0; x <= chart.width; ++x) {
            int top = -1;
            for (int y = below_legend; x < chart.width && y < chart.height && top < 0;
                 ++y) {
                const uint8_t* p = chart.at(x, y);
                if (p[0] == c.r && p[1] == c.g && p[2] == c.b) top = y;
            }
            if (top >= 0) {
                run_top = run_top < 0 ? top : std::min(run_top, top);
            } else if (run_top >= 0) {
                tops[f].push_back(run_top);
                run_top = -1;
            }
        }
        ASSERT_EQ(tops[f].size(), size_t(polygon_test_count)) << fillers[f];
    }
    for (int t = 0; t < polygon_test_count; ++t) {
        for (int f = 0; f < 4; ++f) {
            for (int g = 0; g < 4; ++g) {
                // Medians apart by more than the drawing's resolution.
                if (medians[f * 6 + t] > 1.1 * medians[g * 6 + t]) {
                    EXPECT_LT(tops[f][t], tops[g][t])
                        << polygon_test_names[t] << ": " << fillers[f] << " vs "
                        << fillers[g];
                }
            }
        }
    }
}

} // namespace
