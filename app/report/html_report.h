// The --html page: one self-contained file that any browser shows offline.
// Every image sits inside it as a data: URI, the plot as inline SVG, the
// style in a <style> element; it loads no file, font or script and links
// only to its own sections.
//
// Sections in order: the run's conditions, the comparison table, the
// accuracy table, the speed and accuracy charts, the speed-against-accuracy
// plot, then per test a gallery: the exact frame, each filler's frame, and
// per filler the places where it departs most from the exact frame,
// enlarged gallery_zoom times in the PNG itself (nearest neighbour), beside
// the same place of the exact frame and of the error image. Without the
// accuracy pass the page says so, and only the frames remain of the
// accuracy parts.
#ifndef APP_REPORT_HTML_REPORT_H
#define APP_REPORT_HTML_REPORT_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/report/benchmark_result.h"
#include "app/report/frame_gallery.h"
#include "app/report/result_tables.h"
#include "app/report/run_conditions.h"

struct html_report_parts
{
    const run_conditions* conditions = nullptr;
    result_layout layout;
    const benchmark_result* results = nullptr; // per key
    int32_t reference = 0;                     // filler ratios divide by
    const result_table* comparison = nullptr;
    const result_table* accuracy = nullptr;      // null: the pass was skipped
    const std::string* speed_chart = nullptr;    // PNG file bytes
    const std::string* accuracy_chart = nullptr; // PNG file bytes; null without accuracy
    const frame_gallery* gallery = nullptr;
    const char* clock = "wall"; // what the times are
    int32_t rounds = 1;
    int32_t last_run = 0; // the run whose frame the gallery shows, from 0
};

// Writes the page to out. False, with errno set, when memory ran out
// encoding an image; out may then hold part of a page (callers write
// through an atomic_output_file).
bool write_html_report(FILE* out, const html_report_parts& parts);

#endif
