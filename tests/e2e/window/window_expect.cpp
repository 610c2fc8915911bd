// What the benchmark window must show, computed without a window, compared
// with a screenshot of it; for the window tests.
//
//   window_expect frame <ppm>
//       Replays the run frame by frame (the same wiring and clear-and-step as
//       the window program, over an in-memory 640 x 480 image) until one
//       frame explains the screenshot: the image at the window's top-left,
//       white beyond it, and for every started test the fixed start of its
//       line, "AGG filler: <test> ", in red at x 5 on baseline 15 + 16 s.
//       The average after that prefix differs from run to run, so each
//       line's remainder is only required to hold red ink. While polygon 1
//       is being drawn, its black pixels must also span the box of the
//       data set's points placed as run k of a test places them (turned by
//       k x 0.001 radian about (110, 110), shifted by (5 + 0.09 k, 5)),
//       worked out here from the points themselves: the replay shares the
//       program's wiring, and this does not. Prints
//         step <frames before it> lines <started tests> finished <0|1>
//       or, when no frame fits, the closest one and where it differs.
//   window_expect finished <ppm> (<elapsed_us> <run_count>) x 6
//       The finished window: white, and the six complete lines
//       "AGG filler: <test> <average> ms" with the averages of the given
//       results, each pixel exactly as expected.
//
// <ppm> is a binary PPM (P6, maxval 255) of the window's client area. The
// text is drawn here from the names and settings the window must use, not
// with the program's overlay code, so a fault there shows as a difference.
// Exit code: 0 match, 1 mismatch, 2 bad usage or unreadable input.
#include <agg_conv_stroke.h>
#include <agg_gsv_text.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/benchmark_step.h"
#include "app/benchmark_wiring.h"
#include "polygons/polygon_data.h"
#include "polygons/polygon_test_set.h"
#include "harness/geometry.h"

namespace {

constexpr int image_width = benchmark_image_width;
constexpr int image_height = benchmark_image_height;
constexpr int test_count = 6;
const char* const test_names[test_count] = {
    "QT Polygon 1 e/o fill", "QT Polygon 1 n/z fill", "QT Polygon 2 e/o fill",
    "QT Polygon 2 n/z fill", "QT Polygon 3 e/o fill", "QT Polygon 3 n/z fill",
};

int baseline(int line)
{
    return 15 + 16 * line;
}

// Rows around a baseline that a line's glyphs can reach: caps 8 px up,
// descenders below, plus the stroke's half width and anti-aliasing.
constexpr int band_above = 12;
constexpr int band_below = 5;

struct rgb_image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    const uint8_t* at(int x, int y) const
    {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
};

bool read_ppm(const char* path, rgb_image& out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    int maxval = 0;
    const bool header =
        std::fscanf(f, "P6 %d %d %d", &out.width, &out.height, &maxval) == 3 &&
        std::fgetc(f) != EOF && maxval == 255 && out.width > 0 && out.height > 0;
    bool ok = false;
    if (header) {
        out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
        ok = std::fread(out.rgb.data(), 1, out.rgb.size(), f) == out.rgb.size();
    }
    std::fclose(f);
    return ok;
}

// A BGRA buffer, row 0 on top, as the window's and the image's are.
struct canvas
{
    int width;
    int height;
    std::vector<uint8_t> pixels;
    agg::rendering_buffer buffer;

    canvas(int w, int h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 255)
    {
        buffer.attach(pixels.data(), w, h, w * 4);
    }

    const uint8_t* at(int x, int y) const
    {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// One line of overlay text: AGG's built-in vector font 8 px high, outlined
// 1 px wide with round caps, opaque red, starting at (5, baseline).
void draw_line(canvas& c, int line, const std::string& text)
{
    typedef agg::renderer_base<agg::pixfmt_bgra32> base_type;
    agg::pixfmt_bgra32 pixf(c.buffer);
    base_type base(pixf);
    agg::renderer_scanline_aa_solid<base_type> ren(base);
    ren.color(agg::rgba8(255, 0, 0, 255));
    agg::scanline_p8 sl;
    agg::gsv_text glyphs;
    glyphs.flip(true);
    glyphs.size(8.0);
    agg::conv_stroke<agg::gsv_text> outline(glyphs);
    outline.width(1.0);
    outline.line_cap(agg::round_cap);
    glyphs.start_point(5.0, baseline(line));
    glyphs.text(text.c_str());
    agg::rasterizer_scanline_aa<> ras;
    ras.add_path(outline, 0);
    agg::render_scanlines(ras, sl, ren);
}

std::string prefix(int line)
{
    return std::string("AGG filler: ") + test_names[line] + " ";
}

// First column whose pixels may belong to the average of the line: the
// leftmost column where the prefix followed by any digit differs from the
// prefix alone.
int average_column(int line)
{
    canvas alone(image_width, 40);
    draw_line(alone, 0, prefix(line));
    int first = image_width;
    for (char digit = '0'; digit <= '9'; ++digit) {
        canvas more(image_width, 40);
        draw_line(more, 0, prefix(line) + digit);
        for (int y = 0; y < more.height; ++y)
            for (int x = 0; x < first; ++x)
                if (std::memcmp(more.at(x, y), alone.at(x, y), 4) != 0) first = x;
    }
    return first;
}

bool in_average_zone(int x, int y, int lines, const int* zone_x)
{
    for (int s = 0; s < lines; ++s)
        if (y >= baseline(s) - band_above && y <= baseline(s) + band_below &&
            x >= zone_x[s])
            return true;
    return false;
}

bool is_red_ink(const uint8_t* rgb)
{
    return rgb[0] >= rgb[1] + 64 && rgb[1] == rgb[2];
}

struct difference
{
    long count = 0;
    int x = -1;
    int y = -1;
    uint8_t seen[3] = {0, 0, 0};
    uint8_t wanted[3] = {0, 0, 0};
};

// Compares every window pixel outside the average zones with the BGRA view.
difference compare(const rgb_image& window, const canvas& view, int lines,
                   const int* zone_x)
{
    difference d;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            if (lines > 0 && in_average_zone(x, y, lines, zone_x)) continue;
            const uint8_t* seen = window.at(x, y);
            const uint8_t* bgra = view.at(x, y);
            const uint8_t wanted[3] = {bgra[2], bgra[1], bgra[0]};
            if (std::memcmp(seen, wanted, 3) == 0) continue;
            if (d.count++ == 0) {
                d.x = x;
                d.y = y;
                std::memcpy(d.seen, seen, 3);
                std::memcpy(d.wanted, wanted, 3);
            }
        }
    return d;
}

void print_difference(const char* what, const difference& d)
{
    std::printf("%s: %ld pixels differ; first at (%d, %d): window (%d, %d, %d),"
                " expected (%d, %d, %d)\n",
                what, d.count, d.x, d.y, d.seen[0], d.seen[1], d.seen[2], d.wanted[0],
                d.wanted[1], d.wanted[2]);
}

// Red pixels of the window inside line s's average zone.
long average_ink(const rgb_image& window, int line, int zone_x)
{
    long n = 0;
    for (int y = baseline(line) - band_above; y <= baseline(line) + band_below; ++y)
        for (int x = zone_x; x < window.width; ++x)
            if (y >= 0 && y < window.height && is_red_ink(window.at(x, y))) ++n;
    return n;
}

// The window of the given size over the image: image at the top-left,
// white where the image does not reach.
void show_image(canvas& view, const canvas& image)
{
    std::fill(view.pixels.begin(), view.pixels.end(), 255);
    const int w = std::min(view.width, image.width) * 4;
    for (int y = 0; y < std::min(view.height, image.height); ++y)
        std::memcpy(view.buffer.row_ptr(y), image.buffer.row_ptr(y), w);
}

struct box
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;

    void add(double x, double y)
    {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
};

// Where run `run` of a polygon 1 test puts the data set's points.
box polygon_1_placement(int run)
{
    const double angle = 0.001 * run;
    const double c = std::cos(angle), s = std::sin(angle);
    box b;
    for (int32_t i = 0; i < polygon_1_vertex_count; ++i) {
        const double x = polygon_1_points[i].x - 110.0;
        const double y = polygon_1_points[i].y - 110.0;
        b.add(c * x - s * y + 110.0 + 5.0 + 0.09 * run, s * x + c * y + 110.0 + 5.0);
    }
    return b;
}

// The box of the window's grey and black pixels (red text over the polygon
// is neither); empty when there are none.
box dark_pixels(const rgb_image& window)
{
    box b;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            const uint8_t* p = window.at(x, y);
            if (p[0] == p[1] && p[1] == p[2] && p[0] < 255) b.add(x, y);
        }
    return b;
}

// Every side of the dark pixels' box lies within a pixel and a half of the
// placed points' box: anti-aliasing reaches into the pixel a point lies in,
// and a faint extreme pixel may stay white. Only a shape the window shows
// whole is judged: the box of a cut shape is not the cut box.
bool dark_pixels_fit(const rgb_image& window, const box& placed)
{
    if (placed.x0 < 0 || placed.y0 < 0 || placed.x1 >= window.width ||
        placed.y1 >= window.height) {
        std::printf("polygon 1 reaches beyond the %dx%d window: its place "
                    "is not judged\n",
                    window.width, window.height);
        return true;
    }
    const box dark = dark_pixels(window);
    const double wanted[4] = {placed.x0, placed.y0, placed.x1, placed.y1};
    const double seen[4] = {dark.x0, dark.y0, dark.x1, dark.y1};
    bool fit = true;
    for (int i = 0; i < 4; ++i)
        fit = fit && std::fabs(std::floor(wanted[i]) - seen[i]) <= 1.5;
    std::printf("polygon 1 placed in x %.1f..%.1f y %.1f..%.1f; dark pixels "
                "in x %.0f..%.0f y %.0f..%.0f\n",
                placed.x0, placed.x1, placed.y0, placed.y1, dark.x0, dark.x1, dark.y0,
                dark.y1);
    return fit;
}

// A digit drawn 8 px high leaves far more red pixels than this.
constexpr long min_average_ink = 10;

int match_frame(const rgb_image& window)
{
    int zone_x[test_count];
    for (int s = 0; s < test_count; ++s) zone_x[s] = average_column(s);

    canvas image(image_width, image_height);
    filler_kit* kit = nullptr;
    benchmark_suite* suite = nullptr;
    wire_benchmark(image.buffer, kit, suite);
    if (!suite || suite->slot_count() != test_count) {
        std::printf("the benchmark could not be wired as %d tests\n", test_count);
        release_benchmark(kit, suite);
        return 2;
    }
    canvas view(window.width, window.height);
    difference best;
    int best_step = -1;
    int best_lines = 0;
    int code = 1;
    for (int step = 0;; ++step) {
        run_benchmark_step(image.buffer, suite, benchmark_target(kit));
        const int lines = suite->started_count();
        show_image(view, image);
        for (int s = 0; s < lines; ++s) draw_line(view, s, prefix(s));
        const difference d = compare(window, view, lines, zone_x);
        bool averages_shown = true;
        for (int s = 0; s < lines; ++s)
            averages_shown =
                averages_shown && average_ink(window, s, zone_x[s]) >= min_average_ink;
        if (d.count == 0 && averages_shown) {
            const int32_t slot = suite->current;
            if (!suite->finished() && slot < 2 &&
                !dark_pixels_fit(window,
                                 polygon_1_placement(suite->slot_run_count(slot) - 1))) {
                std::printf("frame %d: polygon 1 is not where its points "
                            "put it\n",
                            step);
                break;
            }
            std::printf("step %d lines %d finished %d\n", step, lines,
                        suite->finished() ? 1 : 0);
            code = 0;
            break;
        }
        if (best_step < 0 || d.count < best.count) {
            best = d;
            best_step = step;
            best_lines = lines;
        }
        if (suite->finished()) {
            std::printf("no frame of the run matches the %dx%d window; closest "
                        "is step %d with %d lines\n",
                        window.width, window.height, best_step, best_lines);
            if (best.count > 0)
                print_difference("outside the averages", best);
            else
                std::printf("the image and prefixes match, but a line has no "
                            "red average after its prefix\n");
            break;
        }
    }
    release_benchmark(kit, suite);
    return code;
}

int match_finished(const rgb_image& window, char** results)
{
    canvas view(window.width, window.height);
    for (int s = 0; s < test_count; ++s) {
        const int32_t elapsed_us = std::atoi(results[2 * s]);
        const int32_t run_count = std::atoi(results[2 * s + 1]);
        // Whole microseconds over runs x 1000, the product a 32-bit integer,
        // the quotient rounded to a 32-bit float.
        const float average = static_cast<float>(static_cast<double>(elapsed_us) /
                                                 static_cast<double>(run_count * 1000));
        char tail[64];
        std::snprintf(tail, sizeof tail, "%f ms", average);
        draw_line(view, s, prefix(s) + tail);
    }
    const difference d = compare(window, view, 0, nullptr);
    if (d.count == 0) {
        std::printf("finished window matches\n");
        return 0;
    }
    print_difference("finished window", d);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool frame = argc == 3 && std::strcmp(argv[1], "frame") == 0;
    const bool finished =
        argc == 3 + 2 * test_count && std::strcmp(argv[1], "finished") == 0;
    if (!frame && !finished) {
        std::fprintf(stderr,
                     "usage: %s frame <ppm> | finished <ppm> "
                     "(<elapsed_us> <run_count>) x %d\n",
                     argv[0], test_count);
        return 2;
    }
    rgb_image window;
    if (!read_ppm(argv[2], window)) {
        std::fprintf(stderr, "%s: cannot read %s as a P6 image\n", argv[0], argv[2]);
        return 2;
    }
    return frame ? match_frame(window) : match_finished(window, argv + 3);
}
