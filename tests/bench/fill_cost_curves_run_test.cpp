/*
 * Runs the curve program as a child process and checks its exit status, the size of its chart and
 * the figures it prints. The suite set-up makes a temporary directory, sends the chart and the
 * printed text there, and keeps the text and status in static members that the tests only read.
 * table_after turns that text into rows, from which the two sweep tests check vertex counts,
 * coverage and timings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/fill_curve_chart.h"
#include "png_reader.h"
#include "polygons/polygon_data.h"

// The program (CURVES_PROGRAM, set by the build) is run once with --quick;
// its table is read back row by row.

namespace {

struct row
{
    std::string rule;
    int vertices = 0;
    std::string factor;
    double covered = 0, rows = 0, outline = 0;
    double ms[3] = {};
};

// The rows of the table that follows the line starting with heading.
std::vector<row> table_after(const std::string& text, const std::string& heading)
{
    std::vector<row> rows;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // Only a match at position 0 counts as the heading, so the same words further along a line
        // do not open a table.
        if (line.rfind(heading, 0) == 0) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        // The blank line after a table ends it, which keeps the rows of a later table out of the
        // result.
        if (line.empty()) break;
        row r;
        char rule[16], factor[16];
        // A data row must yield all nine fields, and a line that yields fewer is skipped. The
        // width 15 leaves one byte of each 16-byte buffer for the terminator.
        if (std::sscanf(line.c_str(), "%15s %d %15s %lf %lf %lf %lf %lf %lf", rule,
                        &r.vertices, factor, &r.covered, &r.rows, &r.outline, &r.ms[0],
                        &r.ms[1], &r.ms[2]) != 9)
            continue; // the column header
        r.rule = rule;
        r.factor = factor;
        rows.push_back(r);
    }
    return rows;
}

class fill_cost_curves_run : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the six X in place, so the template has to be a writable array.
        char tmpl[] = "/tmp/fill_cost_curves_XXXXXX";
        dir = mkdtemp(tmpl);
        const std::string command = std::string(CURVES_PROGRAM) + " --quick --out " +
                                    dir + "/chart.png >" + dir + "/stdout.txt";
        // The value is a wait status and not a plain exit code, hence WIFEXITED and WEXITSTATUS in
        // the first test.
        status = std::system(command.c_str());
        std::ifstream in(dir + "/stdout.txt");
        std::stringstream s;
        s << in.rdbuf();
        output = s.str();
    }

    static void TearDownTestSuite()
    {
        std::remove((dir + "/chart.png").c_str());
        std::remove((dir + "/stdout.txt").c_str());
        // rmdir removes only an empty directory, so both files have to go first.
        rmdir(dir.c_str());
    }

    static std::string dir, output;
    static int status;
};

std::string fill_cost_curves_run::dir, fill_cost_curves_run::output;
int fill_cost_curves_run::status = -1;

TEST_F(fill_cost_curves_run, exits_zero_and_writes_a_chart_of_the_chart_size)
{
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    rgb_image chart;
    std::string error;
    ASSERT_TRUE(read_png(dir + "/chart.png", chart, error)) << error;
    EXPECT_EQ(chart.width, fill_curve_chart_width);
    EXPECT_EQ(chart.height, fill_curve_chart_height);
}

TEST_F(fill_cost_curves_run, vertex_sweep_has_every_count_and_the_same_coverage)
{
    const std::vector<row> rows = table_after(output, "Vertex sweep");
    const int n = polygon_3_vertex_count;
    // The divisions round up: n = 10 would give 2, 3 and 5 for the eighth, the quarter and the
    // half.
    const int counts[] = {(n + 7) / 8, (n + 3) / 4, (n + 1) / 2, n, 2 * n, 4 * n};
    ASSERT_EQ(rows.size(), 12u) << output;
    for (size_t i = 0; i < rows.size(); ++i) {
        const row& r = rows[i];
        EXPECT_EQ(r.rule, i < 6 ? "non-zero" : "even-odd");
        EXPECT_EQ(r.vertices, counts[i % 6]);
        // Resampling keeps the shape: the covered pixels stay within a
        // thousandth of those at the data set's own count.
        const row& own = rows[i < 6 ? 3 : 9];
        EXPECT_NEAR(r.covered / own.covered, 1.0, 1e-3) << r.factor;
        for (double ms : r.ms) EXPECT_GT(ms, 0.0);
    }
}

TEST_F(fill_cost_curves_run, area_sweep_grows_coverage_with_scale_up_to_the_image)
{
    const std::vector<row> rows = table_after(output, "Area sweep:");
    ASSERT_EQ(rows.size(), 10u) << output;
    for (size_t i = 0; i < rows.size(); ++i) {
        const row& r = rows[i];
        EXPECT_EQ(r.rule, i < 5 ? "non-zero" : "even-odd");
        EXPECT_EQ(r.vertices, polygon_3_vertex_count);
        EXPECT_LE(r.covered, 640.0 * 480.0);
        EXPECT_LE(r.rows, 480.0);
        // Rows 0 and 5 each start a rule's sweep, so the row before them is no smaller scale of
        // the same rule to compare with.
        if (i % 5) {
            EXPECT_GT(r.covered, rows[i - 1].covered);
            EXPECT_GE(r.rows, rows[i - 1].rows);
            EXPECT_GT(r.outline, rows[i - 1].outline);
        }
        for (double ms : r.ms) EXPECT_GT(ms, 0.0);
    }
    // Unclipped at a quarter and a half: the shape's height, in rows, doubles.
    EXPECT_NEAR(rows[1].rows / rows[0].rows, 2.0, 0.05);
}

} // namespace
