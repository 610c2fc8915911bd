#include <gtest/gtest.h>

#include "report_test_files.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

#include "png_reader.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"

// Checks what one real run of the report left in REPORT_OUTPUT_DIR (made by
// the CTest fixture "report.run"): stdout.txt, results.json and png/.

namespace {

const std::string output_dir = REPORT_OUTPUT_DIR;

const char* const test_names[6] = {
    "QT Polygon 1 e/o fill", "QT Polygon 1 n/z fill", "QT Polygon 2 e/o fill",
    "QT Polygon 2 n/z fill", "QT Polygon 3 e/o fill", "QT Polygon 3 n/z fill",
};
const int runs_per_test = 201;

std::vector<std::string> stdout_lines()
{
    return read_lines(output_dir + "/stdout.txt");
}

// The averages printed on the six overlay lines, in order; empty when a line
// is not exactly "AGG filler: <test> <d.dddddd> ms".
std::vector<double> line_averages(const std::vector<std::string>& lines)
{
    std::vector<double> averages;
    const std::regex number("[0-9]+\\.[0-9]{6}");
    for (int i = 0; i < 6 && i < int(lines.size()); ++i) {
        const std::string prefix = std::string("AGG filler: ") + test_names[i] + " ";
        const std::string& l = lines[i];
        if (l.compare(0, prefix.size(), prefix) != 0 || l.size() < prefix.size() + 3 ||
            l.compare(l.size() - 3, 3, " ms") != 0)
            return {};
        const std::string value = l.substr(prefix.size(), l.size() - prefix.size() - 3);
        if (!std::regex_match(value, number)) return {};
        averages.push_back(std::stod(value));
    }
    return averages;
}

// A line's average sums whole microseconds per run, truncated: it lies at
// most 1 us (0.001 ms) below the mean of the full-resolution durations.
// The slack covers the 32-bit float and six printed decimals.
void expect_agrees_with_line(double mean_ms, double line_ms, const std::string& what)
{
    EXPECT_GE(mean_ms, line_ms - 1e-5) << what;
    EXPECT_LE(mean_ms, line_ms + 0.001 + 1e-5) << what;
}

TEST(report_output, six_overlay_lines_in_order_then_the_statistics_table)
{
    const std::vector<std::string> lines = stdout_lines();
    // 6 lines, a blank, a header and 6 rows; then a blank, the accuracy
    // table's two title lines, its header and 6 rows.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[15].rfind("accuracy against exact coverage", 0), 0u) << lines[15];
    const std::vector<double> averages = line_averages(lines);
    ASSERT_EQ(averages.size(), 6u) << "lines:\n" << lines[0] << "\n" << lines[1];
    EXPECT_EQ(lines[6], "");
    std::istringstream header(lines[7]);
    std::string column, columns;
    while (header >> column) columns += column + " ";
    EXPECT_EQ(columns, "test runs mean ms median ms min ms max ms stddev ms ");

    for (int i = 0; i < 6; ++i) {
        const std::string name = std::string("AGG filler/") + test_names[i];
        const std::string& row = lines[8 + i];
        ASSERT_EQ(row.compare(0, name.size(), name), 0) << row;
        std::istringstream fields(row.substr(name.size()));
        int runs = 0;
        double mean, median, min, max, stddev;
        ASSERT_TRUE(fields >> runs >> mean >> median >> min >> max >> stddev) << row;
        EXPECT_EQ(runs, runs_per_test) << row;
        EXPECT_LE(min, median) << row;
        EXPECT_LE(median, max) << row;
        EXPECT_LE(min, mean) << row;
        EXPECT_LE(mean, max) << row;
        EXPECT_GT(min, 0.0) << row;
        EXPECT_GE(stddev, 0.0) << row;
        EXPECT_LE(stddev, max - min) << row;
        expect_agrees_with_line(mean, averages[i], row);
    }
}

// One benchmark entry as Python's json module read it.
struct json_entry
{
    std::string name, run_type, aggregate, time_unit;
    long iterations = 0;
    double real_time = 0, cpu_time = 0;
};

TEST(report_output, json_parses_with_one_entry_per_test_and_matching_means)
{
    // Python's own parser: a malformed document fails here.
    const std::string command =
        std::string(PYTHON3) +
        " -c \"import json,sys\n"
        "d = json.load(open(sys.argv[1]))\n"
        "print(' '.join(sorted(d['context'])))\n"
        "for b in d['benchmarks']:\n"
        "  print('|'.join([b['name'], b['run_type'], b.get('aggregate_name', ''),\n"
        "    b['time_unit'], str(b['iterations']), repr(b['real_time']),\n"
        "    repr(b['cpu_time'])]))\n\" " +
        output_dir + "/results.json";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    const std::vector<std::string> out = read_lines(p);
    ASSERT_EQ(pclose(p), 0) << "python3 could not read results.json";
    ASSERT_FALSE(out.empty());

    for (const char* key : {"date", "host_name", "executable", "num_cpus", "mhz_per_cpu",
                            "library_build_type"})
        EXPECT_NE((" " + out[0] + " ").find(std::string(" ") + key + " "),
                  std::string::npos)
            << key;

    std::vector<json_entry> iterations;
    std::map<std::string, double> aggregates; // "<name>|<aggregate>" -> ms
    for (size_t i = 1; i < out.size(); ++i) {
        std::vector<std::string> f;
        std::istringstream fields(out[i]);
        for (std::string s; std::getline(fields, s, '|');) f.push_back(s);
        ASSERT_EQ(f.size(), 7u) << out[i];
        json_entry e{f[0],           f[1], f[2], f[3], std::stol(f[4]), std::stod(f[5]),
                     std::stod(f[6])};
        EXPECT_EQ(e.time_unit, "ms") << out[i];
        if (e.run_type == "iteration")
            iterations.push_back(e);
        else
            aggregates[e.name + "|" + e.aggregate] = e.real_time;
    }

    const std::vector<double> averages = line_averages(stdout_lines());
    ASSERT_EQ(averages.size(), 6u);
    ASSERT_EQ(iterations.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const json_entry& e = iterations[i];
        const std::string name = std::string("AGG filler/") + test_names[i];
        EXPECT_EQ(e.name, name);
        EXPECT_EQ(e.iterations, runs_per_test) << name;
        expect_agrees_with_line(e.real_time, averages[i], name);
        EXPECT_EQ(aggregates[name + "_mean|mean"], e.real_time) << name;
        const double median = aggregates[name + "_median|median"];
        const double min = aggregates[name + "_min|min"];
        const double max = aggregates[name + "_max|max"];
        EXPECT_GT(min, 0.0) << name;
        EXPECT_LE(min, median) << name;
        EXPECT_LE(median, max) << name;
        EXPECT_GT(aggregates[name + "_stddev|stddev"], 0.0) << name;
    }
}

// ---- images -----------------------------------------------------------

struct ring
{
    const point_f* points;
    int count;
};

const ring rings[3] = {
    {polygon_1_points, polygon_1_vertex_count},
    {polygon_2_points, polygon_2_vertex_count},
    {polygon_3_points, polygon_3_vertex_count},
};

// The ring's edges binned for the two questions asked of every sample:
// its winding number (only edges whose y span holds the sample's y can
// cross the ray from it: one row of cells) and whether an edge passes
// within a distance (only edges whose box meets the square around it can). A plain loop
// over 100000 edges per sample would allow only a coarse grid of samples.
class edge_index
{
public:
    explicit edge_index(const ring& r) : r(r)
    {
        x0 = y0 = INFINITY;
        double x1 = -INFINITY, y1 = -INFINITY;
        for (int i = 0; i < r.count; ++i) {
            x0 = std::min(x0, double(r.points[i].x));
            y0 = std::min(y0, double(r.points[i].y));
            x1 = std::max(x1, double(r.points[i].x));
            y1 = std::max(y1, double(r.points[i].y));
        }
        nx = cell_of(x1, x0) + 1;
        ny = cell_of(y1, y0) + 1;
        cells.resize(size_t(nx) * ny);
        rows.resize(size_t(ny));
        for (int i = 0; i < r.count; ++i) {
            const point_f& a = r.points[i];
            const point_f& b = r.points[(i + 1) % r.count];
            const int cx0 = cell_of(std::min(a.x, b.x), x0),
                      cx1 = cell_of(std::max(a.x, b.x), x0);
            const int cy0 = cell_of(std::min(a.y, b.y), y0),
                      cy1 = cell_of(std::max(a.y, b.y), y0);
            for (int cy = cy0; cy <= cy1; ++cy) {
                rows[size_t(cy)].push_back(i);
                for (int cx = cx0; cx <= cx1; ++cx)
                    cells[size_t(cy) * nx + cx].push_back(i);
            }
        }
    }

    // Winding number of the ring about (x, y).
    int winding(double x, double y) const
    {
        const int cy = cell_of(y, y0);
        if (cy < 0 || cy >= ny) return 0;
        int w = 0;
        for (int i : rows[size_t(cy)]) {
            const point_f& a = r.points[i];
            const point_f& b = r.points[(i + 1) % r.count];
            const double cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            if (a.y <= y && b.y > y && cross > 0) ++w;
            if (a.y > y && b.y <= y && cross < 0) --w;
        }
        return w;
    }

    // Whether some edge passes within d of (x, y).
    bool near_edge(double x, double y, double d) const
    {
        const int cx0 = std::max(cell_of(x - d, x0), 0),
                  cx1 = std::min(cell_of(x + d, x0), nx - 1);
        const int cy0 = std::max(cell_of(y - d, y0), 0),
                  cy1 = std::min(cell_of(y + d, y0), ny - 1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                for (int i : cells[size_t(cy) * nx + cx]) {
                    const point_f& a = r.points[i];
                    const point_f& b = r.points[(i + 1) % r.count];
                    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
                    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
                    t = t < 0 ? 0 : t > 1 ? 1 : t;
                    const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
                    if (ex * ex + ey * ey <= d * d) return true;
                }
        return false;
    }

private:
    static constexpr double cell = 4.0; // [pixels]
    static int cell_of(double v, double origin)
    {
        return int(std::floor((v - origin) / cell));
    }

    const ring& r;
    double x0, y0;
    int nx, ny;
    std::vector<std::vector<int>> cells; // edge indices per cell, row-major
    std::vector<std::vector<int>> rows;  // edge indices per row of cells
};

// Run k of every test rotates by k x 0.001 rad about (110, 110) and shifts
// by (5 + k x 0.09, 5), the sums kept in 32-bit floats as the animation
// keeps them.
void placement(int run, double& angle, double& offset_x, double& offset_y)
{
    float a = 0.0f, ox = 5.0f;
    for (int k = 0; k < run; ++k) {
        a += 0.001f;
        ox += 0.09f;
    }
    angle = a;
    offset_x = ox;
    offset_y = 5.0;
}

// Pixels whose centre lies further than this from every edge are covered
// wholly or not at all (the pixel's corners are 0.71 away), with room for
// the float rounding of the matrix.
const double edge_margin = 1.0;

struct png_case
{
    int slot;
    const char* which;
    int run;
};

TEST(report_output, images_are_640_by_480_black_inside_the_polygon_white_outside)
{
    const std::vector<edge_index> indexes = {edge_index(rings[0]), edge_index(rings[1]),
                                             edge_index(rings[2])};
    std::vector<png_case> cases;
    for (int s = 0; s < 6; ++s) {
        cases.push_back({s, "first", 0});
        cases.push_back({s, "last", runs_per_test - 1});
    }
    for (const png_case& c : cases) {
        std::string file = std::to_string(c.slot) + "-agg-" + test_names[c.slot] + "-" +
                           c.which + ".png";
        for (char& ch : file)
            if (ch == ' ' || ch == '/') ch = '_';
        rgb_image image;
        std::string error;
        ASSERT_TRUE(read_png(output_dir + "/png/" + file, image, error))
            << file << ": " << error;
        ASSERT_EQ(image.width, 640) << file;
        ASSERT_EQ(image.height, 480) << file;

        double angle, ox, oy;
        placement(c.run, angle, ox, oy);
        const double cs = std::cos(angle), sn = std::sin(angle);
        const edge_index& edges = indexes[size_t(c.slot / 2)];
        const bool non_zero = c.slot % 2 == 1;
        int inside = 0, outside = 0, inked_near = 0, wrong = 0;
        std::string first_wrong;
        // Every fourth pixel of every fourth row, mapped back into polygon
        // coordinates (the placement is rigid: distances are kept).
        for (int py = 1; py < 480; py += 4)
            for (int px = 1; px < 640; px += 4) {
                const double dx = px + 0.5 - 110 - ox, dy = py + 0.5 - 110 - oy;
                const double x = cs * dx + sn * dy + 110, y = -sn * dx + cs * dy + 110;
                const uint8_t* p = image.at(px, py);
                if (edges.near_edge(x, y, edge_margin)) {
                    // Partly covered: grey of some level, black at most.
                    inked_near += p[0] < 255;
                    continue;
                }
                const int w = edges.winding(x, y);
                const bool in = non_zero ? w != 0 : (w & 1) != 0;
                const uint8_t expected = in ? 0 : 255;
                in ? ++inside : ++outside;
                if (p[0] != expected || p[1] != expected || p[2] != expected) {
                    if (!wrong++)
                        first_wrong = "pixel (" + std::to_string(px) + ", " +
                                      std::to_string(py) + ") winding " +
                                      std::to_string(w) + " is " + std::to_string(p[0]);
                }
            }
        EXPECT_EQ(wrong, 0) << file << ": first " << first_wrong;
        EXPECT_GT(inked_near, 0) << file;
        EXPECT_GT(outside, 0) << file;
        // Data set 2 is a band too thin to cover any pixel wholly; the
        // others have wide filled areas.
        if (c.slot / 2 != 1) {
            EXPECT_GT(inside, 0) << file;
        }
    }
}

TEST(report_output, leaves_only_finished_files)
{
    std::vector<std::string> names;
    for (const std::string& dir : {output_dir, output_dir + "/png"}) {
        DIR* d = opendir(dir.c_str());
        ASSERT_TRUE(d) << dir;
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    // Per test the first and last frame, each with its error image, and the
    // two exact frames: 36 images, then the folder and the two files.
    ASSERT_EQ(names.size(), 39u);
    EXPECT_EQ(names[36], "png");
    EXPECT_EQ(names[37], "results.json");
    EXPECT_EQ(names[38], "stdout.txt");
    for (size_t i = 0; i < 36; ++i)
        EXPECT_EQ(names[i].substr(names[i].size() - 4), ".png") << names[i];
}

} // namespace
