// exact_filler: fills stored polygons with a solid colour from their exact
// per-pixel coverage (exact_coverage) into a BGRA image. Slow by design: it
// is the reference the other fillers' images are measured against.
//
// Calling order: construct; build every polygon through an
// exact_shape_builder; then fill any number of times. Each fill transforms
// the stored points by the matrix in double (x' = sx*x + shx*y + tx with
// every factor widened first), computes the coverage of every pixel of the
// target, and blends the paint, made opaque, over the image: each channel
// becomes dst + (paint - dst) * coverage, rounded to nearest; pixels of
// coverage 0 are not written. The coverage stays readable until the next
// fill, so an accuracy pass can read it without going through 8-bit pixels.
//
// Ownership: owns its exact_coverage and scratch points, which keep their
// largest size between fills; owns neither targets nor handles. When memory
// runs out during a fill the image is left untouched and fill_failed() says
// so until the next fill.
#ifndef FILLERS_EXACT_EXACT_FILLER_H
#define FILLERS_EXACT_EXACT_FILLER_H

#include <cstdint>

#include "fillers/exact/exact_coverage.h"
#include "harness/interfaces.h"

class exact_filler final : public filler
{
public:
    exact_filler() = default;
    ~exact_filler() override;
    exact_filler(const exact_filler&) = delete;
    exact_filler& operator=(const exact_filler&) = delete;

    // target must be an exact_render_target, path an exact_polygon_path and
    // paint an exact_solid_paint. Rule 1 fills non-zero, any other value
    // even-odd. A polygon with a coordinate that transforms to a non-finite
    // value draws nothing.
    void fill(render_target& target, path_handle& path, paint_handle& paint,
              fill_rule rule, const matrix_f& matrix) override;

    bool fill_failed() const { return failed; }

    // The last successful fill's coverage of each target pixel, row r at
    // r * coverage_width() [square pixels, 0..1]; unspecified after a failed
    // fill, null before any fill of a non-empty target.
    const double* coverage() const { return computer.coverage(); }
    int coverage_width() const { return computer.width(); }
    int coverage_height() const { return computer.height(); }
    // Rows outside [coverage_first_row(), coverage_end_row()) are 0 (see
    // exact_coverage::first_row): what a caller compositing shape by shape
    // needs to visit.
    int32_t coverage_first_row() const { return computer.first_row(); }
    int32_t coverage_end_row() const { return computer.end_row(); }

private:
    exact_coverage computer;
    point_d* device_points = nullptr; // the path transformed by the matrix
    int64_t device_capacity = 0;
    bool failed = false;
};

#endif
