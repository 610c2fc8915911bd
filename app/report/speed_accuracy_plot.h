// The page's speed-against-accuracy plot as inline SVG: per filler one point
// per test, across its median time over the reference filler's on the same
// test, up its mean absolute error against exact coverage, both axes
// logarithmic, so that the filler nearest the lower left corner is both the
// fastest and the most accurate. Each point's tooltip names it.
//
// Units: ratios; errors in levels of 1/255; layout in CSS pixels, y down.
#ifndef APP_REPORT_SPEED_ACCURACY_PLOT_H
#define APP_REPORT_SPEED_ACCURACY_PLOT_H

#include <cstdint>
#include <string>

#include "app/report/benchmark_result.h"

constexpr int speed_accuracy_plot_width = 820;
constexpr int speed_accuracy_plot_height = 500;

// One <svg> element. Results with a note, without a measurement or whose
// reference result has a note are left out; an error of 0, which a
// logarithmic axis cannot show, sits on the bottom edge as a hollow point.
// With no point at all the plot says so.
std::string speed_accuracy_svg(const result_layout& layout,
                               const benchmark_result* results, int32_t reference);

#endif
