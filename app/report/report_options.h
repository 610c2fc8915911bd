// Command line of the headless report.
//
// Accepted: --help, --quiet, --json FILE, --png DIR, --fillers LIST,
// --chart FILE; a value may also be
// joined with '=' (--json=FILE), which is the only way to give one that
// starts with '-'. No positional arguments. Later options
// override earlier ones. Option values point into argv.
#ifndef APP_REPORT_REPORT_OPTIONS_H
#define APP_REPORT_REPORT_OPTIONS_H

#include <cstddef>
#include <cstdint>

#include "fillers/multi/filler_lineup.h"

struct report_options
{
    const char* json_path = nullptr; // null: no JSON
    const char* png_dir = nullptr;   // null: no images
    const char* chart_path = nullptr; // null: no bar chart
    bool quiet = false;
    // The fillers to run, in slot order, each at most once; AGG alone by
    // default.
    filler_kind fillers[filler_kind_count] = {filler_kind::agg};
    int32_t filler_count = 1;
};

enum class parse_outcome { run, help, usage_error };

// On usage_error, error holds one line (no newline) naming the bad
// argument, cut to error_size.
parse_outcome parse_report_options(int argc, const char* const* argv,
                                   report_options& options, char* error,
                                   std::size_t error_size);

// The --help text, ending in a newline.
extern const char report_usage[];

#endif
