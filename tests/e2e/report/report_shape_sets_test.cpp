#include <gtest/gtest.h>

#include "png_reader.h"
#include "report_program_run.h"

#include <string>

#include <sys/stat.h>

#include "app/report/bar_chart.h"

// The report run for real (REPORT_PROGRAM) with the shape and text sets:
// --tests picks them, the tables, JSON and charts give the time per shape.

namespace {

run_result run(const scratch_dir& d, const std::string& args)
{
    return run_program(REPORT_PROGRAM, d, args);
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The line of text after from that starts with start; empty when none.
std::string row(const std::string& text, size_t from, const std::string& start)
{
    const size_t at = text.find("\n" + start, from);
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// Pixels of image in colour c.
int count_color(const rgb_image& image, agg::rgba8 c)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            n += p[0] == c.r && p[1] == c.g && p[2] == c.b;
        }
    return n;
}

TEST(report_shape_sets, a_pattern_matching_nothing_lists_the_sets_and_the_default_leaves_them_out)
{
    scratch_dir d("report_shapes");
    const run_result r = run(d, "--tests 'no such test' --chart " + d.path + "/c.png");
    EXPECT_EQ(r.exit_code, 2) << r.err;
    for (const char* name : {"\n  QT Polygon 1 e/o fill", "\n  shapes 8 px", "\n  shapes 256 px",
                             "\n  text 9 px", "\n  text 48 px"})
        EXPECT_NE(r.err.find(name), std::string::npos) << name << " in " << r.err;
    EXPECT_FALSE(exists(d.path + "/c-shape-cost.png"));

    const run_result six = run(d, "--iterations 0 --no-accuracy");
    ASSERT_EQ(six.exit_code, 0) << six.err;
    EXPECT_EQ(six.out.find("shapes 8 px"), std::string::npos) << six.out;
    EXPECT_EQ(six.out.find("per shape"), std::string::npos) << six.out;
}

TEST(report_shape_sets, batches_give_time_per_shape_in_table_json_and_chart_and_are_measured)
{
    scratch_dir d("report_shapes");
    const std::string p = d.path + "/";
    const run_result r =
        run(d, "--tests '^(shapes 8 px|shapes 256 px|text 9 px)$' --fillers agg,accum "
               "--iterations 1 --json " + p + "r.json --chart " + p + "c.png");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("shapes 8 px: 396 shapes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("text 9 px: "), std::string::npos) << r.err;

    // The table of time per shape: one row per batch with its shape count.
    const size_t table = r.out.find("median \xc2\xb5s per shape");
    ASSERT_NE(table, std::string::npos) << r.out;
    EXPECT_NE(row(r.out, table, "shapes 8 px ").find(" 396 "), std::string::npos) << r.out;
    EXPECT_NE(row(r.out, table, "shapes 256 px ").find(" 12 "), std::string::npos) << r.out;
    EXPECT_NE(row(r.out, table, "text 9 px ").find(" 2118 "), std::string::npos) << r.out;
    // The accuracy pass measured the batches against exact coverage.
    const size_t accuracy = r.out.find("\nAccumulation filler/text 9 px ");
    ASSERT_NE(accuracy, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(accuracy, 60).find(" - "), std::string::npos) << r.out;

    const std::string json = read_file(p + "r.json");
    EXPECT_NE(json.find("\"name\": \"AGG filler/shapes 8 px_median\""), std::string::npos);
    EXPECT_NE(json.find("\"shapes_per_run\": 396,\n      \"us_per_shape\": "), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"cpu_us_per_shape\": "), std::string::npos);
    // Batches are no drawings: the context lists none.
    EXPECT_NE(json.find("\"svg_files\": []"), std::string::npos);

    // The chart beside the bar chart and the accuracy chart: one line per filler.
    for (const char* file : {"c.png", "c-accuracy.png", "c-shape-cost.png"})
        EXPECT_TRUE(exists(p + file)) << file;
    rgb_image chart;
    std::string error;
    ASSERT_TRUE(read_png(p + "c-shape-cost.png", chart, error)) << error;
    EXPECT_EQ(chart.width, 960);
    EXPECT_EQ(chart.height, 540);
    // A legend swatch is 14 x 14 = 196 pixels; a line adds far more.
    for (int f = 0; f < 2; ++f)
        EXPECT_GT(count_color(chart, bar_chart_color(f)), 400) << "filler " << f;
}

} // namespace
