// The report's accuracy pass: each filler's image after the first and the
// last run of a test, against the exact coverage of the same frame.
//
// Calling order: exact_frames::compute once, before the benchmark (it builds
// the test set for the exact reference and fills each test's first and last
// frame, all untimed); then, after a slot's first and last run, measure_frame
// on the image the filler drew and merge_worse into that slot's figures.
//
// Units: coverage is how far a pixel went from the white background toward
// the opaque black paint, in levels of 1/255 (0 white, 255 black); areas in
// square pixels.
#ifndef APP_REPORT_ACCURACY_PASS_H
#define APP_REPORT_ACCURACY_PASS_H

#include <cstdint>

#include <agg_rendering_buffer.h>

// One filler's errors on one test, the worse of its two frames figure by
// figure; measured is false until a frame was merged in.
struct accuracy_figures
{
    bool measured = false;
    double area_error_pct = 0; // (area - exact area) / exact area [%], signed
    double mean_abs_error = 0; // [levels] over pixels either image touches
    double max_abs_error = 0;  // [levels]
    int64_t pixels_off_16 = 0; // pixels more than 16 levels off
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

    // [square pixels] of each pixel, row-major; null for an unknown test.
    const double* coverage(int32_t test, bool last) const;
    int32_t test_count() const { return tests; }
    int width() const { return frame_width; }
    int height() const { return frame_height; }

private:
    double* frames = nullptr; // tests x 2 frames x width x height
    int32_t tests = 0;
    int frame_width = 0, frame_height = 0;
};

// The errors of one image (black paint over white) against exact coverage
// of the same size.
accuracy_figures measure_frame(const agg::rendering_buffer& image, const double* exact);

// Takes, figure by figure, the worse of into and frame (the larger
// magnitude for the signed area error).
void merge_worse(accuracy_figures& into, const accuracy_figures& frame);

// The exact coverage as the image an exact filler would draw: black paint
// over white, each byte rounded to nearest. out has the coverage's size.
void draw_exact_image(const double* exact, agg::rendering_buffer& out);

// Where image departs from the exact coverage, made visible in out (same
// size): white where it agrees, red where the filler drew too dark (too
// much coverage), blue where too light, the colour 4 times as strong as the
// error (64 levels off and more is fully saturated).
void draw_error_image(const agg::rendering_buffer& image, const double* exact,
                      agg::rendering_buffer& out);

// A pixel's coverage in levels from its blue, green and red bytes.
inline double pixel_coverage_levels(const uint8_t* bgra)
{
    return (765.0 - double(bgra[0]) - double(bgra[1]) - double(bgra[2])) / 3.0;
}

#endif
