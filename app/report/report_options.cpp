#include "app/report/report_options.h"

#include <cstdio>
#include <cstring>

const char report_usage[] =
    "Usage: agg_perf_report [--quiet] [--fillers LIST] [--json FILE] [--png DIR]\n"
    "                       [--chart FILE]\n"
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
    "               from agg, cairo, qt, freetype (default: agg); every test runs\n"
    "               against every filler in one suite, filler by filler in the\n"
    "               order given, and with more than one a comparison table\n"
    "               follows: each filler's median per test and its ratio to AGG's\n"
    "               (to the first filler's when agg is not among them)\n"
    "  --json FILE  also write the results as Google Benchmark JSON (times in ms)\n"
    "  --png DIR    also write the image after the first and the last iteration\n"
    "               of every test as DIR/<slot>-<test>-first.png and -last.png;\n"
    "               DIR is created if it does not exist (its parent must)\n"
    "  --chart FILE also write a PNG bar chart of the median time per test and\n"
    "               filler\n"
    "  --quiet      print nothing on standard output and draw no progress bar;\n"
    "               errors are still reported on standard error\n"
    "  --help       print this text and exit\n"
    "\n"
    "Exit status: 0 success, 1 an output could not be written (no partial\n"
    "file is left) or memory ran out, 2 unknown option or bad value.\n";

namespace {

// Matches "--name" (value in the next argument) or "--name=value". Returns
// false when arg is not this option; otherwise sets value (null when it is
// missing) and advances i past a separate value. A separate value that
// starts with '-' is taken as a forgotten value, not a name ("--json
// --quiet"); "--json=-x" still names such a file.
bool match_valued(const char* arg, const char* name, int argc,
                  const char* const* argv, int& i, const char*& value)
{
    const std::size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0)
        return false;
    if (arg[n] == '=') {
        value = arg + n + 1;
        return true;
    }
    if (arg[n] != '\0')
        return false;
    if (i + 1 < argc && argv[i + 1][0] != '-')
        value = argv[++i];
    return true;
}

parse_outcome fail(char* error, std::size_t size, const char* format,
                   const char* arg)
{
    if (size > 0)
        std::snprintf(error, size, format, arg);
    return parse_outcome::usage_error;
}

// Fills options' filler list from a comma-separated list of keys.
parse_outcome parse_fillers(const char* list, report_options& options,
                            char* error, std::size_t size)
{
    filler_kind kinds[filler_kind_count];
    int32_t count = 0;
    const char* p = list;
    for (;;) {
        const char* end = std::strchr(p, ',');
        const std::size_t n = end ? std::size_t(end - p) : std::strlen(p);
        char key[32];
        if (n == 0)
            return fail(error, size, "empty filler name in --fillers '%s'", list);
        filler_kind kind = filler_kind::agg;
        const bool known = n < sizeof key &&
                           (std::memcpy(key, p, n), key[n] = '\0',
                            filler_kind_from_key(key, kind));
        if (!known) {
            if (size > 0)
                std::snprintf(error, size,
                              "unknown filler '%.*s' in --fillers (choose from "
                              "agg, cairo, qt, freetype)",
                              int(n < 40 ? n : 40), p);
            return parse_outcome::usage_error;
        }
        for (int32_t i = 0; i < count; ++i)
            if (kinds[i] == kind)
                return fail(error, size, "filler '%s' given twice in --fillers", key);
        kinds[count++] = kind;
        if (!end)
            break;
        p = end + 1;
    }
    for (int32_t i = 0; i < count; ++i)
        options.fillers[i] = kinds[i];
    options.filler_count = count;
    return parse_outcome::run;
}

} // namespace

parse_outcome parse_report_options(int argc, const char* const* argv,
                                   report_options& options, char* error,
                                   std::size_t error_size)
{
    if (error_size > 0)
        error[0] = '\0';
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        if (std::strcmp(arg, "--help") == 0) {
            help = true;
        } else if (std::strcmp(arg, "--quiet") == 0) {
            options.quiet = true;
        } else if (match_valued(arg, "--json", argc, argv, i, value)) {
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
        } else if (match_valued(arg, "--fillers", argc, argv, i, value)) {
            if (!value || !*value)
                return fail(error, error_size, "%s needs a list of fillers", "--fillers");
            if (parse_fillers(value, options, error, error_size) != parse_outcome::run)
                return parse_outcome::usage_error;
        } else if (arg[0] == '-') {
            return fail(error, error_size, "unknown option '%s'", arg);
        } else {
            return fail(error, error_size, "unexpected argument '%s'", arg);
        }
    }
    return help ? parse_outcome::help : parse_outcome::run;
}
