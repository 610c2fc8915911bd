// A bar chart of the report's median times (or of any positive value per
// filler and test, with its unit on the axis), drawn with AGG: one group of
// bars per test, one bar per filler in a colour of its own, each bar
// labelled with its median; a legend of the fillers; a logarithmic ms axis
// (the tests' times span orders of magnitude) with a tick and grid line per
// 1, 2 and 5 of every decade.
//
// Units: medians in milliseconds of one run; layout in pixels, y down.
#ifndef APP_REPORT_BAR_CHART_H
#define APP_REPORT_BAR_CHART_H

#include <cstdint>

#include <agg_color_rgba.h>
#include <agg_rendering_buffer.h>

constexpr int bar_chart_width = 960; // the least width; wider for many bars
constexpr int bar_chart_height = 540;
// Width a bar needs with its gap [pixels]: many tests widen the chart so
// that bars and their labels stay readable, up to bar_chart_max_width.
constexpr int bar_chart_bar_step = 20;
constexpr int bar_chart_max_width = 8000;

// The chart's width for test_count groups of filler_count bars [pixels].
int bar_chart_width_for(int32_t test_count, int32_t filler_count);

struct bar_chart_data
{
    const char* const* test_names; // test_count names
    int32_t test_count;
    const char* const* filler_names; // filler_count names, in legend order
    int32_t filler_count;
    const double* medians_ms; // [filler * test_count + test]
    // Null, or per value null or why there is none ("n/a: draws only
    // non-zero", "failed: crashed ..."): the chart writes the word before
    // the colon where the bar would stand.
    const char* const* notes = nullptr;
    const char* unit = "ms"; // axis label of the values
    const char* title = "Median time of one run per test (ms, logarithmic scale)";
};

// The colour of the bars of the filler at this legend position (one for each
// of the report_max_fillers a run can compare; beyond that they repeat).
agg::rgba8 bar_chart_color(int32_t filler);

// Draws the whole chart over image (BGRA, opaque white background first),
// of any width; a test name wider than its group wraps onto a second line
// and is cut short there.
// A NaN value shows as its note's first word ("n/a" without a note) where
// its bar would stand; other bars whose
// value is not positive are left out; with no positive median at all the
// axis spans 0.1 to 1 ms. False when memory ran out, with the image partly
// drawn.
bool draw_bar_chart(agg::rendering_buffer& image, const bar_chart_data& data);

#endif
