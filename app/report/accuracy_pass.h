// The report's accuracy pass: each filler's image after the first and the
// last run of a test, against the exact image of the same frame.
//
// Calling order: exact_frames::compute once, before the benchmark (it builds
// the tests for the exact reference and composes each test's first and last
// frame, all untimed); then, after a slot's first and last run, measure_frame
// on the image the filler drew and merge_worse into that slot's figures.
//
// The exact frame of a test is built shape by shape in drawing order: each
// shape's exact coverage (exact_filler) blends its colour, made opaque as
// every filler makes it, over the running image in double precision:
// value + (paint - value) * coverage per channel, from white.
//
// Units: ink is how far a channel went from the white background toward
// black, 1 - value / 255 (0..1) in a frame, in levels of 1/255 (0 white,
// 255 black) in the figures; areas in square pixels.
#ifndef APP_REPORT_ACCURACY_PASS_H
#define APP_REPORT_ACCURACY_PASS_H

#include <cstddef>
#include <cstdint>

#include <agg_rendering_buffer.h>

#include "polygons/test_definition.h"

// One filler's errors on one test, the worse of its two frames figure by
// figure; measured is false until a frame was merged in.
// Per pixel, the error is that of its worst channel (the largest of |drawn
// ink - exact ink| over blue, green and red); a pixel's ink, for the area,
// is the mean over the three. Black on white, where the channels agree,
// these are the coverage's own errors.
struct accuracy_figures
{
    bool measured = false;
    double area_error_pct = 0; // (area - exact area) / exact area [%], signed
    double mean_abs_error = 0; // [levels] over pixels either image touches
    double max_abs_error = 0;  // [levels]
    int64_t pixels_off_16 = 0; // pixels more than 16 levels off
};

// One exact frame: width x height pixels row-major, channels inks per pixel:
// 1 when every paint of the test is grey (the ink of all three channels),
// else 3, in the image's order blue, green, red.
struct exact_frame
{
    const double* ink = nullptr;
    int channels = 1;
};

// Exact coverage of every test's first and last frame.
class exact_frames
{
public:
    exact_frames() = default;
    exact_frames(const exact_frames&) = delete;
    exact_frames& operator=(const exact_frames&) = delete;
    ~exact_frames();

    // The polygon tests at runs 0 and last_run of a slot, over a width x
    // height image. False when memory runs out (nothing is held then).
    bool compute(int32_t last_run, int width, int height);

    // The same for the count tests of list, each drawn as the suite draws
    // it (polygon_test_matrix). Each shape costs the rows it reaches.
    bool compute(const test_definition* list, int32_t count, int32_t last_run,
                 int width, int height);

    // A test's frame; ink null for an unknown test.
    exact_frame frame(int32_t test, bool last) const;
    // The ink of a grey test's frame [square pixels of coverage for black
    // paint] of each pixel, row-major; null for an unknown or coloured test.
    const double* coverage(int32_t test, bool last) const;
    // Time compute took [milliseconds].
    double compute_ms() const { return elapsed_ms; }
    int32_t test_count() const { return tests; }
    int width() const { return frame_width; }
    int height() const { return frame_height; }

private:
    double* frames = nullptr; // per test, 2 frames x width x height x channels
    size_t* starts = nullptr; // per test, its first frame's offset in frames
    int* channel_counts = nullptr; // per test
    int32_t tests = 0;
    double elapsed_ms = 0;
    int frame_width = 0, frame_height = 0;
};

// The errors of one image against an exact frame of the same size.
accuracy_figures measure_frame(const agg::rendering_buffer& image, const exact_frame& exact);
// The same against the coverage of black paint over white.
inline accuracy_figures measure_frame(const agg::rendering_buffer& image, const double* exact)
{
    return measure_frame(image, exact_frame{exact, 1});
}

// Takes, figure by figure, the worse of into and frame (the larger
// magnitude for the signed area error).
void merge_worse(accuracy_figures& into, const accuracy_figures& frame);

// The exact frame as an image, each byte rounded to nearest. out has the
// frame's size.
void draw_exact_image(const exact_frame& exact, agg::rendering_buffer& out);
inline void draw_exact_image(const double* exact, agg::rendering_buffer& out)
{
    draw_exact_image(exact_frame{exact, 1}, out);
}

// Where image departs from the exact frame, made visible in out (same
// size), by each pixel's worst channel: white where it agrees, red where
// the filler drew too dark (too much ink), blue where too light, the colour
// 4 times as strong as the error (64 levels off and more is fully
// saturated).
void draw_error_image(const agg::rendering_buffer& image, const exact_frame& exact,
                      agg::rendering_buffer& out);
inline void draw_error_image(const agg::rendering_buffer& image, const double* exact,
                             agg::rendering_buffer& out)
{
    draw_error_image(image, exact_frame{exact, 1}, out);
}

// Each pixel's error, that of its worst channel, as a magnitude [levels],
// row-major into errors (the frame's width x height floats).
void measure_pixel_errors(const agg::rendering_buffer& image, const exact_frame& exact,
                          float* errors);

// A pixel's coverage in levels from its blue, green and red bytes.
inline double pixel_coverage_levels(const uint8_t* bgra)
{
    return (765.0 - double(bgra[0]) - double(bgra[1]) - double(bgra[2])) / 3.0;
}

#endif
