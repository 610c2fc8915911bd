// The fill cost curves as a chart: panels side by side, each a line plot of
// milliseconds per fill (logarithmic, 1-2-5 ticks) against a logarithmic x
// quantity whose ticks the caller names; one colour per filler, solid lines
// for the non-zero rule and dashed ones for even-odd; a grey dotted guide of
// slope 1 (time proportional to x) through the first point of each panel's
// first curve, against which curvature shows; a legend over the panels.
//
// Units: x in the caller's quantity (vertices, area factor), y in ms.
#ifndef BENCH_FILL_CURVE_CHART_H
#define BENCH_FILL_CURVE_CHART_H

#include <cstdint>

#include <agg_rendering_buffer.h>

constexpr int fill_curve_chart_width = 1120;
constexpr int fill_curve_chart_height = 520;

struct fill_curve
{
    int32_t filler; // colour and legend position
    bool dashed;    // even-odd
    const double* x;
    const double* ms;
    int32_t count; // points; non-positive values are left out
};

struct fill_curve_panel
{
    const char* title;
    const char* x_label;
    const double* ticks; // x values with a tick and a grid line
    const char* const* tick_labels;
    int32_t tick_count;
    const fill_curve* curves;
    int32_t curve_count;
};

struct fill_curve_chart_data
{
    const char* title;
    const char* const* filler_names; // legend, by fill_curve::filler
    int32_t filler_count;
    const fill_curve_panel* panels;
    int32_t panel_count;
};

// Draws the whole chart over image (BGRA, white background first). False
// when memory ran out, with the image partly drawn.
bool draw_fill_curve_chart(agg::rendering_buffer& image,
                           const fill_curve_chart_data& data);

#endif
