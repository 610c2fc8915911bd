#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/report/data_uri.h"
#include "app/report/frame_gallery.h"
#include "app/report/markdown_report.h"
#include "app/report/result_tables.h"
#include "app/report/speed_accuracy_plot.h"
#include "png_reader.h"

// The parts the page and the Markdown file are made of, each against a plain
// reference: Base64 against the RFC's vectors, the search for the worst
// places against trying every square, the enlargement against the source
// pixels, the tables and the plot against hand-made results.

namespace {

TEST(page_parts, base64_matches_the_rfc_vectors)
{
    const struct
    {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // Bytes above 0x7f must not sign-extend.
        {std::string("\xff\xfe\x80", 3), "//6A"},
    };
    for (const auto& c : cases) EXPECT_EQ(base64_encode(c.in), c.out) << c.in;
}

// The largest sum of a size x size square that overlaps none of taken.
double best_square_by_trying_all(const std::vector<float>& errors, int width, int height,
                                 int size, const std::vector<error_place>& taken)
{
    double best = 0;
    for (int y = 0; y + size <= height; ++y)
        for (int x = 0; x + size <= width; ++x) {
            bool overlaps = false;
            for (const error_place& p : taken)
                overlaps =
                    overlaps || (std::abs(p.x - x) < size && std::abs(p.y - y) < size);
            if (overlaps) continue;
            double sum = 0;
            for (int v = y; v < y + size; ++v)
                for (int u = x; u < x + size; ++u) sum += errors[size_t(v) * width + u];
            best = std::max(best, sum);
        }
    return best;
}

TEST(page_parts, worst_places_are_the_largest_sums_and_do_not_overlap)
{
    const int width = 61, height = 47, size = 8;
    std::mt19937 random(22);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    std::vector<float> errors(size_t(width) * height);
    for (float& e : errors) e = level(random) < 0.9f ? 0.0f : 255.0f * level(random);
    error_place places[3];
    const int found = find_error_places(errors.data(), width, height, size, places, 3);
    ASSERT_EQ(found, 3);
    std::vector<error_place> taken;
    for (int i = 0; i < found; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(places[i].error_sum,
                    best_square_by_trying_all(errors, width, height, size, taken), 1e-3);
        double worst = 0;
        for (int y = places[i].y; y < places[i].y + size; ++y)
            for (int x = places[i].x; x < places[i].x + size; ++x)
                worst = std::max(worst, double(errors[size_t(y) * width + x]));
        EXPECT_EQ(places[i].error_max, worst);
        taken.push_back(places[i]);
    }
}

TEST(page_parts, worst_places_leave_out_squares_without_error)
{
    const int width = 40, height = 30, size = 16;
    std::vector<float> errors(size_t(width) * height, 0.0f);
    error_place places[3];
    EXPECT_EQ(find_error_places(errors.data(), width, height, size, places, 3), 0);

    // One wrong pixel: one place, the topmost then leftmost square holding
    // it, and no second square (the rest of the frame is exact).
    errors[size_t(20) * width + 30] = 5.0f;
    ASSERT_EQ(find_error_places(errors.data(), width, height, size, places, 3), 1);
    EXPECT_EQ(places[0].x, 30 - size + 1);
    EXPECT_EQ(places[0].y, 20 - size + 1);
    EXPECT_EQ(places[0].error_sum, 5.0);
    EXPECT_EQ(places[0].error_max, 5.0);
}

TEST(page_parts, an_enlarged_crop_repeats_each_pixel_without_smoothing)
{
    const int size = gallery_crop_size, zoom = gallery_zoom;
    std::vector<unsigned char> bgra(size_t(size) * size * 4);
    // A checkerboard of unrelated colours: any blending shows as a new colour.
    for (int i = 0; i < size * size; ++i) {
        bgra[size_t(i) * 4 + 0] = uint8_t(i * 7);
        bgra[size_t(i) * 4 + 1] = uint8_t((i % 2) ? 0 : 255);
        bgra[size_t(i) * 4 + 2] = uint8_t(i * 13 + 5);
        bgra[size_t(i) * 4 + 3] = 255;
    }
    std::string png;
    ASSERT_TRUE(encode_enlarged_crop(bgra.data(), size, zoom, png));
    char path[] = "/tmp/page_parts_crop_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, png.data(), png.size()), ssize_t(png.size()));
    close(fd);
    rgb_image image;
    std::string error;
    ASSERT_TRUE(read_png(path, image, error)) << error;
    unlink(path);
    ASSERT_EQ(image.width, size * zoom);
    ASSERT_EQ(image.height, size * zoom);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* source = &bgra[(size_t(y / zoom) * size + x / zoom) * 4];
            const uint8_t* p = image.at(x, y);
            wrong += p[0] != source[2] || p[1] != source[1] || p[2] != source[0];
        }
    EXPECT_EQ(wrong, 0);
}

// Two fillers on two tests; the second filler's second test left out.
struct two_by_two
{
    const char* fillers[2] = {"AGG filler", "Qt filler"};
    const char* tests[2] = {"test | one", "test two"};
    benchmark_result results[4];
    round_summary rounds[4][3];

    two_by_two(double noisy_high)
    {
        const double medians[4] = {2, 1, 3, 4}; // filler-major
        for (int k = 0; k < 4; ++k) {
            benchmark_result& r = results[k];
            r.stats.median = medians[k];
            r.interval = {3, medians[k], medians[k] * 0.99, medians[k] * 1.01, 0.75};
            for (int i = 0; i < 3; ++i)
                rounds[k][i] = {10, medians[k], medians[k], medians[k], medians[k]};
            r.rounds = rounds[k];
            r.round_count = 3;
            r.accuracy.measured = true;
            r.accuracy.mean_abs_error = 0.5 * (k + 1);
        }
        results[2].interval.high = noisy_high;
        results[3].note = "n/a: draws only non-zero";
    }

    result_layout layout() const { return {fillers, 2, tests, 2}; }
};

TEST(page_parts, comparison_columns_follow_rounds_and_fillers)
{
    const two_by_two run(3.5); // 3 +- 0.25: over 5 %
    const struct
    {
        int32_t rounds;
        std::vector<std::string> header;
        std::vector<std::string> qt_row; // Qt filler, test one
    } cases[] = {
        {1,
         {"test", "filler", "median ms", "ratio"},
         {"test | one", "Qt filler", "3.0000", "x1.500"}},
        {3,
         {"test", "filler", "median ms", "interval ms", "ratio", "ratio interval", "noise"},
         {"test | one", "Qt filler", "3.0000", "2.9700 .. 3.5000", "x1.500",
          "1.500 .. 1.500", "noisy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rounds);
        const result_table t = comparison_table(run.layout(), run.results, 0, c.rounds);
        EXPECT_EQ(t.header, c.header);
        ASSERT_EQ(t.rows.size(), 4u); // per test, per filler
        EXPECT_EQ(t.rows[1], c.qt_row);
        EXPECT_EQ(t.noisy[1], c.rounds > 1);
        EXPECT_EQ(t.rows[0][c.header.size() == 4 ? 3 : 4], "x1"); // the reference
        EXPECT_EQ(t.rows[3][2], "n/a: draws only non-zero");
        EXPECT_EQ(t.rows[3].size(), c.header.size());
    }
}

TEST(page_parts, markdown_tables_keep_one_cell_per_column)
{
    const two_by_two run(3.0);
    const result_table t = accuracy_table(run.layout(), run.results);
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_TRUE(out);
    write_markdown_table(out, t);
    std::fclose(out);
    const std::string markdown(text, size);
    std::free(text);
    // Caption, blank line, header, alignment, four rows.
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = markdown.find('\n', at)) != std::string::npos;
         at = end + 1)
        lines.push_back(markdown.substr(at, end - at));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "| --- | --- | ---: | ---: | ---: | ---: |");
    EXPECT_EQ(lines[4], "| test \\| one | AGG filler | +0.000% | 0.500 | 0.0 | 0 |");
    // Every row has as many unescaped pipes as the header.
    const std::regex pipe(R"((^|[^\\])\|)");
    const auto pipes = [&](const std::string& s) {
        return std::distance(std::sregex_iterator(s.begin(), s.end(), pipe),
                             std::sregex_iterator());
    };
    for (size_t i = 3; i < lines.size(); ++i)
        EXPECT_EQ(pipes(lines[i]), pipes(lines[2])) << lines[i];
}

TEST(page_parts, plot_places_faster_left_and_more_accurate_lower)
{
    two_by_two run(3.0);
    run.results[1].accuracy.mean_abs_error = 0; // exact: on the bottom edge, hollow
    const std::string svg = speed_accuracy_svg(run.layout(), run.results, 0);
    const std::regex circle(
        R"re(<circle cx="([0-9.]+)" cy="([0-9.]+)" r="5" fill="([^"]+)")re");
    std::vector<double> x, y;
    std::vector<std::string> fill;
    for (auto m = std::sregex_iterator(svg.begin(), svg.end(), circle);
         m != std::sregex_iterator(); ++m) {
        x.push_back(std::stod((*m)[1]));
        y.push_back(std::stod((*m)[2]));
        fill.push_back((*m)[3]);
    }
    // AGG on both tests, Qt on test one; Qt's second test has a note.
    ASSERT_EQ(x.size(), 3u);
    EXPECT_EQ(x[0], x[1]); // both AGG points at ratio 1
    EXPECT_GT(x[2], x[0]); // Qt 1.5 times slower: right of AGG
    EXPECT_LT(y[2], y[0]); // Qt's larger error: higher up
    EXPECT_EQ(fill[1], "#fff");
    EXPECT_GT(y[1], y[0]); // the zero error below every other point
    EXPECT_NE(svg.find("test | one"), std::string::npos);
}

} // namespace
