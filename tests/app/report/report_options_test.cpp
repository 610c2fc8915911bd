/*
 * Feeds a table of command lines to parse_report_options and compares the outcome, the error text
 * and the resulting options with what each case names. A case is built by runs, shows_help,
 * lists_fillers or rejects, which fix the arguments and the outcome, and chained setters then
 * change just the expected options that differ from the defaults. Before parsing, the loop skips a
 * case whose filler keys are not in this build's table. After a usage error it looks at the error
 * text alone; after the other outcomes it compares the options as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/filler_table.h"
#include "app/report/report_options.h"

namespace {

// One command line and what parsing it must give: made by runs, shows_help,
// lists_fillers or rejects, then each expected option that differs from
// its default named, as in runs({"--json", "r.json"}).json("r.json").
struct options_case
{
    std::vector<const char*> args; // after the program name
    // The defaults from here down mirror those of a parse with no arguments: the case runs({})
    // sets nothing and so checks them all. If a default of the parser changes, change it here too.
    parse_outcome outcome = parse_outcome::run;
    const char* error = ""; // text the error line must contain
    // The options expected unless the outcome is usage_error.
    const char* want_json = nullptr; // path, or null
    const char* want_png = nullptr;  // directory, or null
    bool want_quiet = false;
    const char* want_fillers = "agg"; // keys, comma-separated
    const char* want_chart = nullptr; // path, or null
    int32_t want_iterations = 200;
    int32_t want_rounds = 1;
    report_clock want_clock = report_clock::wall;
    // SVG sources, each "file:PATH", "folder:PATH" or "clipart", in order.
    std::vector<std::string> want_svg;
    const char* want_tests = nullptr; // the pattern, or null

    // Replaces the whole expected list, so a case names its sources in one call and in command
    // line order.
    options_case& svg(std::vector<std::string> sources)
    {
        want_svg = std::move(sources);
        return *this;
    }
    options_case& tests(const char* pattern)
    {
        want_tests = pattern;
        return *this;
    }

    // Each sets one expected option and returns the case, for chaining.
    options_case& json(const char* path)
    {
        // The setters return a reference to the temporary that the builder made. The table copies
        // the case from it within the same initializer; a reference kept for later would dangle.
        want_json = path;
        return *this;
    }
    options_case& png(const char* dir)
    {
        want_png = dir;
        return *this;
    }
    options_case& quiet()
    {
        // Takes no argument because false is already the default; there is just one way to differ
        // from it.
        want_quiet = true;
        return *this;
    }
    options_case& fillers(const char* keys)
    {
        want_fillers = keys;
        return *this;
    }
    options_case& chart(const char* path)
    {
        want_chart = path;
        return *this;
    }
    options_case& iterations(int32_t n)
    {
        want_iterations = n;
        return *this;
    }
    options_case& rounds(int32_t n)
    {
        want_rounds = n;
        return *this;
    }
    options_case& clock(report_clock c)
    {
        want_clock = c;
        return *this;
    }
};

// Common base of the four builders. It leaves the want_ fields at their defaults, and the vector
// holds bare pointers, so the arguments must outlive the case, as string literals do.
options_case with_outcome(std::vector<const char*> args, parse_outcome outcome,
                          const char* error = "")
{
    options_case c;
    c.args = std::move(args);
    c.outcome = outcome;
    c.error = error;
    return c;
}

options_case runs(std::vector<const char*> args)
{
    return with_outcome(std::move(args), parse_outcome::run);
}

// The options are still compared after help, so a case such as --quiet --help has to chain quiet()
// as well.
options_case shows_help(std::vector<const char*> args)
{
    return with_outcome(std::move(args), parse_outcome::help);
}

options_case lists_fillers(std::vector<const char*> args)
{
    return with_outcome(std::move(args), parse_outcome::list_fillers);
}

// The error is a fragment, not the full line: '-1' is not a whole number is enough to match a
// longer message that also names the option and its range.
options_case rejects(std::vector<const char*> args, const char* error)
{
    return with_outcome(std::move(args), parse_outcome::usage_error, error);
}

// True when every key a case names after --fillers is in this build's table
// (a build without a peer library has no row for it).
bool fillers_built(const options_case& c)
{
    // Looks for both spellings, --fillers=LIST and --fillers LIST. A --fillers at the end of the
    // line has no list to look up and is passed over.
    for (size_t i = 0; i < c.args.size(); ++i) {
        std::string list;
        if (std::strncmp(c.args[i], "--fillers=", 10) == 0)
            list = c.args[i] + 10;
        else if (std::strcmp(c.args[i], "--fillers") == 0 && i + 1 < c.args.size())
            list = c.args[i + 1];
        else
            continue;
        // The bound is <= so that an empty key after a trailing comma is visited too. For "agg,"
        // the keys are "agg" (0 to 3) and "" (at = 4, the size); at then becomes 5 and the loop
        // ends.
        for (size_t at = 0; at <= list.size();) {
            const size_t end = std::min(list.find(',', at), list.size());
            const std::string key = list.substr(at, end - at);
            // An empty key and "AGG" are let through although the table need not hold them: they
            // stand in cases that expect a usage error, which would otherwise be skipped as not
            // built.
            if (!key.empty() && key != "AGG" && !find_filler(key.c_str())) return false;
            at = end + 1;
        }
    }
    return true;
}

// Joins the keys in the order the parser stored them, so comparing the string checks order and
// count as well as membership.
std::string filler_keys(const report_options& o)
{
    std::string keys;
    for (int32_t i = 0; i < o.filler_count; ++i)
        keys += std::string(i ? "," : "") + o.fillers[i]->key;
    return keys;
}

TEST(report_options, parses_options_and_rejects_bad_ones_with_one_line)
{
    // The cases also fix how options combine. A repeated option takes its last value (--json a
    // --json b gives b), but the --svg options add up in order. An unknown option is an error even
    // after --help, and --help wins over --list-fillers. A value joined by = may begin with a
    // dash, as in --json=-odd, while in --json --quiet the next word is not taken as the value.
    // Number ranges include both ends: 100000 iterations pass and 100001 fail.
    const options_case cases[] = {
        runs({}),
        runs({"--quiet"}).quiet(),
        runs({"--json", "r.json", "--png", "out"}).json("r.json").png("out"),
        runs({"--json=r.json", "--png=out", "--quiet"}).json("r.json").png("out").quiet(),
        runs({"--json", "a", "--json", "b"}).json("b"),
        runs({"--json=-odd"}).json("-odd"),
        shows_help({"--help"}),
        shows_help({"--quiet", "--help"}).quiet(),
        rejects({"--verbose"}, "unknown option '--verbose'"),
        rejects({"-q"}, "unknown option '-q'"),
        rejects({"--jsonx"}, "unknown option '--jsonx'"),
        rejects({"results.json"}, "unexpected argument 'results.json'"),
        rejects({"--json"}, "--json needs a file name"),
        rejects({"--json="}, "--json needs a file name"),
        rejects({"--json", "--quiet"}, "--json needs a file name"),
        rejects({"--png"}, "--png needs a directory"),
        rejects({"--help", "--bogus"}, "unknown option '--bogus'"),
        runs({"--fillers", "freetype,agg,qt,cairo"}).fillers("freetype,agg,qt,cairo"),
        runs({"--fillers=cairo", "--chart", "c.png"}).fillers("cairo").chart("c.png"),
        runs({"--fillers", "qt", "--fillers", "agg,qt"}).fillers("agg,qt"),
        rejects({"--fillers", "agg,AGG"}, "unknown filler 'AGG'"),
        rejects({"--fillers", "cairo,cairo"}, "filler 'cairo' given twice"),
        rejects({"--fillers", "agg,"}, "empty filler name"),
        rejects({"--fillers", "--quiet"}, "--fillers needs a list"),
        rejects({"--chart="}, "--chart needs a file name"),
        runs({"--iterations", "0"}).iterations(0),
        runs({"--iterations=100000", "--quiet"}).quiet().iterations(100000),
        rejects({"--iterations", "100001"},
                "--iterations '100001' is not a whole number from 0 to 100000"),
        rejects({"--iterations=-1"}, "'-1' is not a whole number"),
        rejects({"--iterations", "+5"}, "'+5' is not a whole number"),
        rejects({"--iterations", "five"}, "'five' is not a whole"),
        rejects({"--iterations", "99999999999999999999"}, "is not a whole number"),
        rejects({"--iterations"}, "--iterations needs a number"),
        runs({"--rounds", "5", "--clock", "cpu"}).rounds(5).clock(report_clock::cpu),
        runs({"--rounds=1000", "--clock=cpu", "--clock=wall"})
            .rounds(1000)
            .clock(report_clock::wall),
        rejects({"--rounds", "0"}, "--rounds '0' is not a whole number from 1 to 1000"),
        rejects({"--rounds=1001"}, "'1001' is not a whole number"),
        rejects({"--rounds", "2.5"}, "'2.5' is not a whole number"),
        rejects({"--rounds"}, "--rounds needs a number"),
        rejects({"--clock", "tsc"}, "--clock 'tsc' is neither wall nor cpu"),
        rejects({"--clock", "CPU"}, "'CPU' is neither wall nor cpu"),
        rejects({"--clock="}, "--clock needs wall or cpu"),
        lists_fillers({"--list-fillers"}),
        shows_help({"--list-fillers", "--help"}),
        runs({"--svg", "a.svg", "--svg-dir", "d", "--svg=b.svgz"})
            .svg({"file:a.svg", "folder:d", "file:b.svgz"}),
        runs({"--svg-set", "clipart", "--svg-dir=x"}).svg({"clipart", "folder:x"}),
        runs({"--tests", "svg$", "--tests=Polygon [12]"}).tests("Polygon [12]"),
        rejects({"--svg"}, "--svg needs a file name"),
        rejects({"--svg", "--quiet"}, "--svg needs a file name"),
        rejects({"--svg-dir="}, "--svg-dir needs a directory"),
        rejects({"--svg-set", "icons"}, "--svg-set 'icons' is not clipart"),
        rejects({"--svg-set"}, "--svg-set needs a set's name"),
        rejects({"--svgz", "a"}, "unknown option '--svgz'"),
        rejects({"--tests", "("}, "--tests '(' is not a regular expression"),
        rejects({"--tests="}, "--tests needs a regular expression"),
    };
    for (const options_case& c : cases) {
        // The program name comes first, as in main's argv, since a case's args begin after it. No
        // null pointer ends the array, so the parser must go by the count.
        std::vector<const char*> argv = {"agg_perf_report"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const char* a : c.args) what += std::string(" ") + a;
        if (!fillers_built(c)) {
            std::printf("skipped, filler not built:%s\n", what.c_str());
            continue;
        }

        // Fresh options for each case, so nothing set by an earlier command line can pass for a
        // default.
        report_options o;
        // Left uninitialized on purpose of the check below: the parser itself has to write an
        // empty string when there is no error.
        char error[128];
        const parse_outcome outcome =
            parse_report_options(int(argv.size()), argv.data(), o, error, sizeof error);
        EXPECT_EQ(outcome, c.outcome) << what;
        // Branches on the outcome the parser gave, not the expected one. If a case that should run
        // is refused, its expected text is "", which strstr finds anywhere, so the failure
        // reported is the outcome's.
        if (outcome == parse_outcome::usage_error) {
            EXPECT_NE(std::strstr(error, c.error), nullptr) << what << ": " << error;
            EXPECT_EQ(std::strchr(error, '\n'), nullptr) << what;
            continue;
        }
        EXPECT_STREQ(error, "") << what;
        // "(none)" stands for a null pointer, so an option that was not given compares as text and
        // differs from an empty path.
        EXPECT_STREQ(o.json_path ? o.json_path : "(none)",
                     c.want_json ? c.want_json : "(none)")
            << what;
        EXPECT_STREQ(o.png_dir ? o.png_dir : "(none)", c.want_png ? c.want_png : "(none)")
            << what;
        EXPECT_EQ(o.quiet, c.want_quiet) << what;
        EXPECT_EQ(filler_keys(o), c.want_fillers) << what;
        EXPECT_STREQ(o.chart_path ? o.chart_path : "(none)",
                     c.want_chart ? c.want_chart : "(none)")
            << what;
        EXPECT_EQ(o.iteration_limit, c.want_iterations) << what;
        EXPECT_EQ(o.rounds, c.want_rounds) << what;
        EXPECT_EQ(o.clock, c.want_clock) << what;
        std::vector<std::string> sources;
        // Turns each source into the tagged text the cases use. The path is read just for files
        // and folders; the clipart set is named by its kind alone.
        for (const svg_source& src : o.svg_sources)
            sources.push_back(src.kind == svg_source_kind::file     ? std::string("file:") + src.path
                              : src.kind == svg_source_kind::folder ? std::string("folder:") + src.path
                                                                    : std::string("clipart"));
        EXPECT_EQ(sources, c.want_svg) << what;
        EXPECT_STREQ(o.test_pattern ? o.test_pattern : "(none)",
                     c.want_tests ? c.want_tests : "(none)")
            << what;
    }
}

} // namespace
