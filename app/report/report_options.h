// Command line of the headless report.
//
// Accepted: --help, --list-fillers, --quiet, --json FILE, --png DIR,
// --html FILE, --markdown FILE, --fillers LIST, --chart FILE, --iterations N, --rounds N, --clock
// wall|cpu, --no-accuracy, --svg FILE and --svg-dir DIR (repeatable),
// --svg-set clipart, --tests REGEX; a value may also be
// joined with '=' (--json=FILE), which is the only way to give one that
// starts with '-'. No positional arguments. Later options
// override earlier ones. Option values point into argv.
#ifndef APP_REPORT_REPORT_OPTIONS_H
#define APP_REPORT_REPORT_OPTIONS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fillers/multi/multi_handles.h"
#include "harness/filler_kit.h"

// Most fillers one run can hold: the composition's limit.
constexpr int32_t report_max_fillers = multi_max_parts;
// Largest --iterations: 1e5 runs of the slowest filler already take hours.
constexpr int32_t report_max_iterations = 100000;
// Largest --rounds: a thousand full rounds already take days.
constexpr int32_t report_max_rounds = 1000;

// The clock the tables, intervals and chart are computed from; the JSON
// carries both, the overlay lines always wall time.
enum class report_clock { wall, cpu };

// Where SVG tests come from, in the order given on the command line.
enum class svg_source_kind { file, folder, clipart_set };
struct svg_source
{
    svg_source_kind kind;
    const char* path; // the file or folder; null for the clip-art set
};

struct report_options
{
    const char* json_path = nullptr;  // null: no JSON
    const char* png_dir = nullptr;    // null: no images
    const char* chart_path = nullptr; // null: no bar chart
    const char* html_path = nullptr;     // null: no page
    const char* markdown_path = nullptr; // null: no Markdown summary
    bool quiet = false;
    bool accuracy = true; // compare each filler's frames with exact coverage
    // The fillers to run, in slot order, each at most once; AGG alone by
    // default. Rows of the filler table.
    const filler_descriptor* fillers[report_max_fillers] = {};
    int32_t filler_count = 0;
    // A slot is left once its run count exceeds this, as in the suite: 200
    // gives 201 runs per test, as in the window.
    int32_t iteration_limit = 200;
    // Times the whole suite runs, each time wired afresh with the fillers
    // rotated (see round_schedule.h); 1 is the window's single pass.
    int32_t rounds = 1;
    report_clock clock = report_clock::wall;
    // Drawings that become tests after the six polygon tests, one per file.
    std::vector<svg_source> svg_sources;
    // ECMAScript regular expression a test's name must contain a match of
    // (searched, not matched whole); null: every test. Checked by parsing.
    const char* test_pattern = nullptr;
    bool instructions = false; // also count instructions under callgrind
    bool counters = false;     // read event counters around every fill
};

enum class parse_outcome { run, help, list_fillers, usage_error };

// On usage_error, error holds one line (no newline) naming the bad
// argument, cut to error_size.
parse_outcome parse_report_options(int argc, const char* const* argv,
                                   report_options& options, char* error,
                                   std::size_t error_size);

// The command line as the program takes it: true when the report is to
// run; otherwise false, with --help or --list-fillers answered on standard
// output (exit_status 0) or a usage error told on standard error
// (exit_status exit_usage).
bool accept_command_line(int argc, const char* const* argv, report_options& options,
                         int& exit_status);

// Index in options.fillers of the filler that comparisons divide by: the
// table's reference filler (agg) when it runs, else the first.
int32_t reference_filler_index(const report_options& options);

// The --help text, with the keys of the filler table.
void print_report_usage(FILE* out);

// One line per row of the filler table: key, name, description.
void print_filler_list(FILE* out);

#endif
