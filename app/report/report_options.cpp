/*
 * Turns the command line into a report_options, and prints the help text and the list of fillers.
 * accept_command_line is the outer step: parse_report_options walks the arguments once, and its
 * outcome decides what is printed, where, and whether a run follows. Parsing itself prints
 * nothing; a refusal comes back as a message in the caller's buffer. A refusal ends parsing at
 * once and leaves options with whatever earlier arguments had set, so they are fit for use only
 * after another outcome.
 */
#include "app/report/report_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "app/command_line.h"
#include "app/filler_table.h"
#include "app/report/instruction_count.h"
#include "app/report/report_failure.h"

namespace {

// A printf format that takes, in this order, the keys as a string, then the largest iteration
// count and the largest round count as ints. Percent signs meant as text are doubled; a new
// conversion needs its argument in print_report_usage.
const char usage_head[] =
    "Usage: agg_perf_report [--quiet] [--fillers LIST] [--iterations N]\n"
    "                       [--rounds N] [--clock wall|cpu]\n"
    "                       [--json FILE] [--png DIR] [--chart FILE]\n"
    "                       [--html FILE] [--markdown FILE]\n"
    "                       [--svg FILE]... [--svg-dir DIR]... [--svg-set clipart]\n"
    "                       [--tests REGEX] [--instructions] [--counters]\n"
    "       agg_perf_report --list-fillers | --help\n"
    "\n"
    "Runs the polygon fill benchmark without a window: every test for all its\n"
    "iterations over a 640 x 480 image in memory, as the window program does.\n"
    "Prints one line per test as the window shows it (filler: test average ms),\n"
    "then per test the runs and the mean, median, minimum, maximum and standard\n"
    "deviation of one iteration in milliseconds, from per-run durations at the\n"
    "clock's full resolution. While it runs, a progress bar is drawn on standard\n"
    "error when standard error is a terminal.\n"
    "\n"
    "Options:\n"
    "  --fillers LIST\n"
    "               the fillers to run, comma-separated, each at most once,\n"
    "               from %s (default: agg);\n"
    "               every test runs against every filler in one suite, filler\n"
    "               by filler in the order given, and with more than one a\n"
    "               comparison table follows: each filler's median per test and\n"
    "               its ratio to agg's (to the first filler's when agg is not\n"
    "               among them)\n"
    "  --list-fillers\n"
    "               print the fillers this build knows (key, name, description)\n"
    "               and exit\n"
    "  --iterations N\n"
    "               leave a test after N + 1 runs (default 200, as the window;\n"
    "               0 to %d)\n"
    "  --rounds N   run the whole suite N times (default 1, 1 to %d), wired\n"
    "               afresh each time; round r starts with the r-th filler given\n"
    "               (counting from 0, modulo their number), so with N a multiple\n"
    "               of the number of fillers each filler runs first, just after\n"
    "               the wiring on a cold cache, equally often; there is no\n"
    "               warm-up pass. Statistics pool every run of every round; with\n"
    "               N > 1 a table follows of each median with an interval from\n"
    "               the rounds' medians (95%% from 6 rounds on) and of each\n"
    "               ratio with its interval, marking \"noisy\" any interval whose\n"
    "               half-width is over 5%% of its centre\n"
    "  --clock wall|cpu\n"
    "               the time the tables, intervals and chart use (default\n"
    "               wall): wall is elapsed time; cpu is the CPU time of the\n"
    "               benchmark's thread, which leaves out time the thread waited\n"
    "               for a processor on a busy machine. The JSON carries both;\n"
    "               the window's lines always show wall time\n";

// Also a printf format, with one int: the most runs per test under callgrind. A bare percent sign
// added to this text would be read as a conversion.
const char usage_counting[] =
    "  --instructions\n"
    "               also count the instructions of every fill: first the report\n"
    "               runs itself under valgrind's callgrind (with at most %d\n"
    "               runs per test, no accuracy pass, no output files), counting\n"
    "               only inside the timed fill; then a table of instructions per\n"
    "               fill and the ratio to agg follows, and the JSON's round\n"
    "               entries carry an \"instructions\" counter. Exact and\n"
    "               independent of load, but blind to memory stalls and vector\n"
    "               width (see docs/measures.md). Needs valgrind\n"
    "  --counters   also read event counters around every timed fill with\n"
    "               perf_event_open (outside both clocks' brackets): cycles,\n"
    "               instructions, branch and cache misses where the machine has\n"
    "               a performance-monitoring unit, and context switches, CPU\n"
    "               migrations and page faults; a table per fill follows and the\n"
    "               JSON's round entries carry them as counters. A counter that\n"
    "               cannot be opened is shown as \"-\" and left out of the JSON\n";

// Written with fputs and not as a format, so percent signs stand single here: "area error %,"
// would be an invalid conversion in printf.
const char usage_tail[] =
    "  --svg FILE   also run the drawing in FILE (.svg, or gzip-compressed .svgz)\n"
    "               as a test named after the file, after the six polygon tests:\n"
    "               fitted into the image, every shape in its colour, drawn\n"
    "               opaque, with the same animation and runs; may be repeated\n"
    "  --svg-dir DIR\n"
    "               the same for every .svg and .svgz file in DIR (not its\n"
    "               subfolders), sorted by name; may be repeated\n"
    "  --svg-set clipart\n"
    "               the same for the twelve drawings of Debian's openclipart-svg\n"
    "               listed in scenes/clipart_set.txt\n"
    "  --tests REGEX\n"
    "               run only the tests whose name contains a match of REGEX\n"
    "               (ECMAScript), among the six, the drawings and the sets\n"
    "               'shapes 8 px' .. 'shapes 256 px' and 'text 9 px' .. 'text 48 px'\n"
    "               (default: the six and the drawings);\n"
    "               drawings are loaded, each told in one line on standard error\n"
    "               (unless --quiet), before any output file is made\n"
    "  --no-accuracy\n"
    "               skip the accuracy pass: by default each filler's image after\n"
    "               the first and the last run of a test (first round) is\n"
    "               compared with the exact coverage of the same frame\n"
    "               (untimed), and an accuracy table follows: area error %,\n"
    "               mean and largest absolute error in levels of 1/255, pixels\n"
    "               more than 16 levels off\n"
    "  --json FILE  also write the results as Google Benchmark JSON (times in ms):\n"
    "               per test one entry per round (the round's mean per run) and\n"
    "               aggregates over every run; the accuracy figures are counters\n"
    "               of the round entries; compare two such files with\n"
    "               /usr/share/benchmark/compare.py benchmarks A.json B.json\n"
    "  --png DIR    also write the image after the first and the last iteration\n"
    "               of every test as DIR/<slot>-<key>-<test>-first.png and\n"
    "               -last.png, in the first round only; beside each its error\n"
    "               image (-first-error.png: white where exact, red where too\n"
    "               dark, blue where too light), and the exact image of each\n"
    "               test (exact-<test>-first.png, -last.png);\n"
    "               DIR is created if it does not exist (its parent must)\n"
    "  --chart FILE also write a PNG bar chart of the median time per test and\n"
    "               filler, and beside it FILE-accuracy.png (FILE's .png ending\n"
    "               replaced) of the mean absolute error\n"
    "  --html FILE  also write one self-contained page, readable offline: the\n"
    "               run's conditions, the tables, both charts, a plot of time\n"
    "               ratio against mean error, and per test the exact frame, each\n"
    "               filler's last frame of the first round and, enlarged 8\n"
    "               times, the three places where it errs most\n"
    "  --markdown FILE\n"
    "               also write the comparison and accuracy tables as GitHub\n"
    "               Markdown, after the run's conditions in one line\n"
    "  --quiet      print nothing on standard output and draw no progress bar;\n"
    "               errors are still reported on standard error\n"
    "  --help       print this text and exit\n"
    "\n"
    "Exit status: 0 success, 1 an output could not be written (no partial\n"
    "file is left) or memory ran out, 2 unknown option or bad value.\n";

} // namespace

// Gives the index in options.fillers of the filler that ratios refer to: 2 when the reference key
// was given third, 0 when it is absent. That 0 names a real entry only if filler_count is at least
// 1, as it is after any parse that was not refused.
int32_t reference_filler_index(const report_options& options)
{
    for (int32_t f = 0; f < options.filler_count; ++f)
        if (std::strcmp(options.fillers[f]->key, reference_filler_key) == 0) return f;
    return 0;
}

void print_report_usage(FILE* out)
{
    char keys[256];
    filler_table_keys(keys, sizeof keys);
    std::fprintf(out, usage_head, keys, int(report_max_iterations),
                 int(report_max_rounds));
    // A limit of N iterations means N + 1 runs, and this text speaks of runs, hence the + 1.
    std::fprintf(out, usage_counting, int(counted_iteration_limit + 1));
    std::fputs(usage_tail, out);
}

void print_filler_list(FILE* out)
{
    // The first pass over the table measures the widest key and name, the second pads to them.
    // With keys of 3 and 7 characters key_width is 7, so the short key gets 4 blanks before the 2
    // that separate the columns.
    int key_width = 0, name_width = 0;
    for (int32_t i = 0; i < filler_table_size(); ++i) {
        const filler_descriptor& d = filler_table_entry(i);
        key_width = std::max(key_width, int(std::strlen(d.key)));
        name_width = std::max(name_width, int(std::strlen(d.name)));
    }
    for (int32_t i = 0; i < filler_table_size(); ++i) {
        const filler_descriptor& d = filler_table_entry(i);
        // Each * takes its width from the int argument just before the string, so widths and
        // strings must stay in these pairs; the minus sign puts the padding on the right.
        std::fprintf(out, "%-*s  %-*s  %s\n", key_width, d.key, name_width, d.name,
                     d.description);
    }
}

namespace {

// Writes the message and returns usage_error, so that a check can refuse in a single return
// statement. format must hold exactly one string conversion (a precision as in %.40s is fine),
// because arg is the only argument passed on.
parse_outcome fail(char* error, std::size_t size, const char* format, const char* arg)
{
    if (size > 0) std::snprintf(error, size, format, arg);
    return parse_outcome::usage_error;
}

// Fills options' filler list from a comma-separated list of keys.
parse_outcome parse_fillers(const char* list, report_options& options, char* error,
                            std::size_t size)
{
    // Keys are collected here and copied to options only once the whole list is accepted. A second
    // --fillers therefore replaces the first list and does not add to it.
    const filler_descriptor* chosen[report_max_fillers];
    int32_t count = 0;
    const char* p = list;
    // Each pass takes the text from p up to the next comma or the end. "agg," gives n = 3 and then
    // a pass with n = 0, which is refused; leading and doubled commas end the same way. Blanks are
    // not trimmed.
    for (;;) {
        const char* end = std::strchr(p, ',');
        const std::size_t n = end ? std::size_t(end - p) : std::strlen(p);
        char key[32];
        if (n == 0) return fail(error, size, "empty filler name in --fillers '%s'", list);
        const filler_descriptor* d = nullptr;
        // With the terminator, key has room for 31 characters. A longer name skips the lookup and
        // is reported as unknown; it is not cut to a prefix that might match.
        if (n < sizeof key) {
            std::memcpy(key, p, n);
            key[n] = '\0';
            d = find_filler(key);
        }
        if (!d) {
            char keys[256];
            filler_table_keys(keys, sizeof keys);
            // The text at p runs on past the comma, so the precision limits the output to this one
            // name, and to 40 characters at most.
            if (size > 0)
                std::snprintf(error, size,
                              "unknown filler '%.*s' in --fillers (choose from %s)",
                              int(n < 40 ? n : 40), p, keys);
            return parse_outcome::usage_error;
        }
        // Entries are compared by address, which relies on find_filler giving the same descriptor
        // for the same key. Standing before the test for a full list, this reports a repeated key
        // as such even when the list is full.
        for (int32_t i = 0; i < count; ++i)
            if (chosen[i] == d)
                return fail(error, size, "filler '%s' given twice in --fillers", key);
        // Must precede the store: chosen has report_max_fillers elements, so count may reach that
        // number but must not be used as an index then.
        if (count == report_max_fillers)
            return fail(error, size, "too many fillers in --fillers '%s'", list);
        chosen[count++] = d;
        if (!end) break;
        p = end + 1;
    }
    for (int32_t i = 0; i < count; ++i) options.fillers[i] = chosen[i];
    options.filler_count = count;
    return parse_outcome::run;
}

// A whole decimal number from low to high.
bool parse_count(const char* text, int32_t low, int32_t high, int32_t& out)
{
    // strtol would skip leading blanks and take a sign, so "+5" and " 5" have to be refused before
    // the call. An empty string fails here too, as its terminator is below '0'.
    if (*text < '0' || *text > '9') return false; // no sign, no blanks
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number fail.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // "12x" stops at the x and fails the test of *end. A number too large for long sets errno, and
    // one that only exceeds the range fails against high, so the cast below cannot change the
    // value.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = int32_t(v);
    return true;
}

} // namespace

parse_outcome parse_report_options(int argc, const char* const* argv,
                                   report_options& options, char* error,
                                   std::size_t error_size)
{
    if (error_size > 0) error[0] = '\0';
    // Both are only noted in the loop, so the rest of the line is still checked: "--help --bogus"
    // is a usage error and prints no help.
    bool help = false, list = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        if (std::strcmp(arg, "--help") == 0) {
            help = true;
        } else if (std::strcmp(arg, "--list-fillers") == 0) {
            list = true;
        } else if (std::strcmp(arg, "--no-accuracy") == 0) {
            options.accuracy = false;
        } else if (std::strcmp(arg, "--quiet") == 0) {
            options.quiet = true;
        } else if (std::strcmp(arg, "--instructions") == 0) {
            options.instructions = true;
        } else if (std::strcmp(arg, "--counters") == 0) {
            options.counters = true;
        } else if (match_valued(arg, "--json", argc, argv, i, value)) {
            // The options below that take a value repeat this check: value may be null or empty,
            // and null has to be tested first. When --json is repeated the last name counts.
            if (!value || !*value)
                return fail(error, error_size, "%s needs a file name", "--json");
            options.json_path = value;
        } else if (match_valued(arg, "--png", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a directory", "--png");
            options.png_dir = value;
        } else if (match_valued(arg, "--chart", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a file name", "--chart");
            options.chart_path = value;
        } else if (match_valued(arg, "--html", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a file name", "--html");
            options.html_path = value;
        } else if (match_valued(arg, "--markdown", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a file name", "--markdown");
            options.markdown_path = value;
        } else if (match_valued(arg, "--fillers", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a list of fillers", "--fillers");
            if (parse_fillers(value, options, error, error_size) != parse_outcome::run)
                return parse_outcome::usage_error;
        } else if (match_valued(arg, "--iterations", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a number", "--iterations");
            // 0 is accepted and means one run per test. parse_count writes straight to
            // options.iteration_limit, which keeps its earlier value when the text is refused.
            if (!parse_count(value, 0, report_max_iterations, options.iteration_limit)) {
                // fail passes on a single string, and this message also needs the limit as an int.
                // Cutting the value to 40 characters keeps the range at the end of the message
                // within accept_command_line's buffer.
                if (error_size > 0)
                    std::snprintf(
                        error, error_size,
                        "--iterations '%.40s' is not a whole number from 0 to %d", value,
                        int(report_max_iterations));
                return parse_outcome::usage_error;
            }
        } else if (match_valued(arg, "--rounds", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a number", "--rounds");
            if (!parse_count(value, 1, report_max_rounds, options.rounds)) {
                if (error_size > 0)
                    std::snprintf(error, error_size,
                                  "--rounds '%.40s' is not a whole number from 1 to %d",
                                  value, int(report_max_rounds));
                return parse_outcome::usage_error;
            }
        } else if (match_valued(arg, "--clock", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs wall or cpu", "--clock");
            if (std::strcmp(value, "wall") == 0)
                options.clock = report_clock::wall;
            else if (std::strcmp(value, "cpu") == 0)
                options.clock = report_clock::cpu;
            else
                return fail(error, error_size, "--clock '%.40s' is neither wall nor cpu",
                            value);
        } else if (match_valued(arg, "--svg", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a file name", "--svg");
            // The --svg, --svg-dir and --svg-set options append to one list, so their sources stay
            // in command-line order and repeating an option adds to the list.
            options.svg_sources.push_back({svg_source_kind::file, value});
        } else if (match_valued(arg, "--svg-dir", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a directory", "--svg-dir");
            options.svg_sources.push_back({svg_source_kind::folder, value});
        } else if (match_valued(arg, "--svg-set", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a set's name (clipart)",
                            "--svg-set");
            if (std::strcmp(value, "clipart") != 0)
                return fail(error, error_size, "--svg-set '%.40s' is not clipart", value);
            // The kind alone names the set, so there is no path to store; code that reads
            // svg_sources must look at the kind before using the path.
            options.svg_sources.push_back({svg_source_kind::clipart_set, nullptr});
        } else if (match_valued(arg, "--tests", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a regular expression", "--tests");
            // Compiling the pattern is how it is checked, as std::regex throws on a bad one. The
            // compiled object is dropped and the text kept, so the check holds only for later
            // matching that uses the same ECMAScript grammar.
            try {
                std::regex check(value, std::regex::ECMAScript);
            } catch (const std::regex_error&) {
                return fail(error, error_size,
                            "--tests '%.60s' is not a regular expression", value);
            }
            options.test_pattern = value;
        } else if (arg[0] == '-') {
            // Reached only when no name above matched, so new options must be tested before this
            // branch. A lone "-" lands here too.
            return fail(error, error_size, "unknown option '%s'", arg);
        } else {
            return fail(error, error_size, "unexpected argument '%s'", arg);
        }
    }
    // An accepted --fillers list has at least one entry, so a count of 0 means that the option was
    // not given. The reference filler then runs alone.
    if (options.filler_count == 0) {
        options.fillers[0] = find_filler(reference_filler_key);
        options.filler_count = 1;
    }
    // --help wins over --list-fillers, whichever came first.
    if (help) return parse_outcome::help;
    return list ? parse_outcome::list_fillers : parse_outcome::run;
}

// Returns true when the program should go on to a run. On false everything has been printed and
// the program is to end with exit_status: 0 after the help or the list, exit_usage after a bad
// command line.
bool accept_command_line(int argc, const char* const* argv, report_options& options,
                         int& exit_status)
{
    char error[256];
    exit_status = 0;
    switch (parse_report_options(argc, argv, options, error, sizeof error)) {
    case parse_outcome::help:
        print_report_usage(stdout);
        return false;
    case parse_outcome::list_fillers:
        print_filler_list(stdout);
        return false;
    case parse_outcome::usage_error:
        std::fprintf(stderr, "%s: %s (see --help)\n", report_program, error);
        exit_status = exit_usage;
        return false;
    // An outcome added to parse_outcome without a case of its own would also leave the switch here
    // and start a run.
    case parse_outcome::run:
        break;
    }
    return true;
}
