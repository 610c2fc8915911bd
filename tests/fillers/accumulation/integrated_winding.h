// integrated_winding: a plain reference for the accumulation filler.
//
// For every pixel, the winding number integrated over the pixel's square,
// computed without sampling: each ring is clipped (Sutherland-Hodgman) to
// the pixel's square, by halving the image in rows and then each row in
// columns, and the clipped ring's signed area is the integral (clipping a closed ring to
// a half-plane keeps every winding number inside it, whatever the ring crosses). The fill
// rule is then applied to that integral, as the filler does: non-zero
// min(1, |a|), even-odd the triangle wave of a. Double precision
// throughout; rings are in image pixels, y down, already mapped.
#ifndef TESTS_ACCUMULATION_INTEGRATED_WINDING_H
#define TESTS_ACCUMULATION_INTEGRATED_WINDING_H

#include <vector>

#include "harness/geometry.h"

typedef std::vector<point_d> ring_d;

// Integrated winding of pixel (x, y) at [y * width + x], in square pixels.
std::vector<double> integrated_winding(const std::vector<ring_d>& rings, int width,
                                       int height);

// Coverage 0..1 of a pixel whose integrated winding is a.
double rule_coverage(double a, fill_rule rule);

// The points of a float polygon mapped by m in double.
std::vector<ring_d> mapped_rings(const std::vector<std::vector<point_f>>& rings,
                                 const matrix_f& m);

#endif
