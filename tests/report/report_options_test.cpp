/*
 * Runs the report's command-line parser over a table of argument lists and compares the outcome,
 * the error text and the parsed options with what each row expects. For each row the test builds
 * an argv, asks fillers_built whether the row's filler keys can be found, and prints a skip line
 * if not. A refused command line is checked only for its message; the other outcomes, help and the
 * filler listing included, have their options compared too. filler_keys turns the parsed selection
 * back into text for that comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/filler_table.h"
#include "app/report/report_options.h"

namespace {

// One row of the table. The members with default values come last, so a row that leaves them out
// expects the parser's defaults: the agg filler alone, no chart, 200 iterations, one round and the
// wall clock. A row that sets a later member must spell out those before it, which is why the
// --rounds rows repeat "agg", a null chart and 200.
struct options_case
{
    std::vector<const char*> args; // after the program name
    parse_outcome outcome;
    const char* json; // expected path, or null
    const char* png;  // expected directory, or null
    bool quiet;
    const char* error;           // text the error line must contain
    const char* fillers = "agg"; // expected keys, comma-separated
    const char* chart = nullptr; // expected path, or null
    int32_t iterations = 200;
    int32_t rounds = 1;
    report_clock clock = report_clock::wall;
};

// True when every key a case names after --fillers is in this build's table
// (a build without a peer library has no row for it).
bool fillers_built(const options_case& c)
{
    // Looks at both spellings, --fillers=list and --fillers followed by the list; 10 is the length
    // of "--fillers=". The bound on i + 1 covers a --fillers that ends the arguments.
    for (size_t i = 0; i < c.args.size(); ++i) {
        std::string list;
        if (std::strncmp(c.args[i], "--fillers=", 10) == 0)
            list = c.args[i] + 10;
        else if (std::strcmp(c.args[i], "--fillers") == 0 && i + 1 < c.args.size())
            list = c.args[i + 1];
        else
            continue;
        // The <= lets a trailing comma yield one last empty key. For "agg," the first pass takes
        // "agg" and sets at to 4, the size; the second takes an empty key and sets at to 5, which
        // ends the loop. Without a further comma, find returns npos and min cuts it back to the
        // size.
        for (size_t at = 0; at <= list.size();) {
            const size_t end = std::min(list.find(',', at), list.size());
            const std::string key = list.substr(at, end - at);
            // Empty keys and "AGG" are wrong on purpose: their rows expect the parser to refuse
            // them, so they must not count as fillers missing from the build and get the row
            // skipped.
            if (!key.empty() && key != "AGG" && !find_filler(key.c_str())) return false;
            at = end + 1;
        }
    }
    return true;
}

// Joins the keys of the selected fillers with commas in the order the parser stored them, so the
// comparison checks order as well as membership.
std::string filler_keys(const report_options& o)
{
    std::string keys;
    for (int32_t i = 0; i < o.filler_count; ++i)
        keys += std::string(i ? "," : "") + o.fillers[i]->key;
    return keys;
}

TEST(report_options, parses_options_and_rejects_bad_ones_with_one_line)
{
    const parse_outcome run = parse_outcome::run;
    const parse_outcome help = parse_outcome::help;
    const parse_outcome bad = parse_outcome::usage_error;
    const parse_outcome list = parse_outcome::list_fillers;
    // The rows also fix how options combine. A repeated option replaces the earlier one, so "qt"
    // followed by "agg,qt" is no duplicate, while "cairo,cairo" within one list is. Parsing goes
    // on after --help, so a later unknown option still fails, and --help wins over an earlier
    // --list-fillers. A value starting with a dash needs the = form: --json=-odd is accepted,
    // --json --quiet is not. Number limits are tried on both sides, such as 100000 and 100001
    // iterations, and the twenty-digit value is too large for a 64-bit integer.
    const options_case cases[] = {
        {{}, run, nullptr, nullptr, false, ""},
        {{"--quiet"}, run, nullptr, nullptr, true, ""},
        {{"--json", "r.json", "--png", "out"}, run, "r.json", "out", false, ""},
        {{"--json=r.json", "--png=out", "--quiet"}, run, "r.json", "out", true, ""},
        {{"--json", "a", "--json", "b"}, run, "b", nullptr, false, ""},
        {{"--json=-odd"}, run, "-odd", nullptr, false, ""},
        {{"--help"}, help, nullptr, nullptr, false, ""},
        {{"--quiet", "--help"}, help, nullptr, nullptr, true, ""},
        {{"--verbose"}, bad, nullptr, nullptr, false, "unknown option '--verbose'"},
        {{"-q"}, bad, nullptr, nullptr, false, "unknown option '-q'"},
        {{"--jsonx"}, bad, nullptr, nullptr, false, "unknown option '--jsonx'"},
        {{"results.json"},
         bad,
         nullptr,
         nullptr,
         false,
         "unexpected argument 'results.json'"},
        {{"--json"}, bad, nullptr, nullptr, false, "--json needs a file name"},
        {{"--json="}, bad, nullptr, nullptr, false, "--json needs a file name"},
        {{"--json", "--quiet"}, bad, nullptr, nullptr, false, "--json needs a file name"},
        {{"--png"}, bad, nullptr, nullptr, false, "--png needs a directory"},
        {{"--help", "--bogus"}, bad, nullptr, nullptr, false, "unknown option '--bogus'"},
        {{"--fillers", "freetype,agg,qt,cairo"},
         run,
         nullptr,
         nullptr,
         false,
         "",
         "freetype,agg,qt,cairo"},
        {{"--fillers=cairo", "--chart", "c.png"},
         run,
         nullptr,
         nullptr,
         false,
         "",
         "cairo",
         "c.png"},
        {{"--fillers", "qt", "--fillers", "agg,qt"},
         run,
         nullptr,
         nullptr,
         false,
         "",
         "agg,qt"},
        {{"--fillers", "agg,AGG"}, bad, nullptr, nullptr, false, "unknown filler 'AGG'"},
        {{"--fillers", "cairo,cairo"},
         bad,
         nullptr,
         nullptr,
         false,
         "filler 'cairo' given twice"},
        {{"--fillers", "agg,"}, bad, nullptr, nullptr, false, "empty filler name"},
        {{"--fillers", "--quiet"},
         bad,
         nullptr,
         nullptr,
         false,
         "--fillers needs a list"},
        {{"--chart="}, bad, nullptr, nullptr, false, "--chart needs a file name"},
        {{"--iterations", "0"}, run, nullptr, nullptr, false, "", "agg", nullptr, 0},
        {{"--iterations=100000", "--quiet"},
         run,
         nullptr,
         nullptr,
         true,
         "",
         "agg",
         nullptr,
         100000},
        {{"--iterations", "100001"},
         bad,
         nullptr,
         nullptr,
         false,
         "--iterations '100001' is not a whole number from 0 to 100000"},
        {{"--iterations=-1"}, bad, nullptr, nullptr, false, "'-1' is not a whole number"},
        {{"--iterations", "+5"},
         bad,
         nullptr,
         nullptr,
         false,
         "'+5' is not a whole number"},
        {{"--iterations", "five"}, bad, nullptr, nullptr, false, "'five' is not a whole"},
        {{"--iterations", "99999999999999999999"},
         bad,
         nullptr,
         nullptr,
         false,
         "is not a whole number"},
        {{"--iterations"}, bad, nullptr, nullptr, false, "--iterations needs a number"},
        {{"--rounds", "5", "--clock", "cpu"},
         run,
         nullptr,
         nullptr,
         false,
         "",
         "agg",
         nullptr,
         200,
         5,
         report_clock::cpu},
        {{"--rounds=1000", "--clock=cpu", "--clock=wall"},
         run,
         nullptr,
         nullptr,
         false,
         "",
         "agg",
         nullptr,
         200,
         1000,
         report_clock::wall},
        {{"--rounds", "0"},
         bad,
         nullptr,
         nullptr,
         false,
         "--rounds '0' is not a whole number from 1 to 1000"},
        {{"--rounds=1001"}, bad, nullptr, nullptr, false, "'1001' is not a whole number"},
        {{"--rounds", "2.5"},
         bad,
         nullptr,
         nullptr,
         false,
         "'2.5' is not a whole number"},
        {{"--rounds"}, bad, nullptr, nullptr, false, "--rounds needs a number"},
        {{"--clock", "tsc"},
         bad,
         nullptr,
         nullptr,
         false,
         "--clock 'tsc' is neither wall nor cpu"},
        {{"--clock", "CPU"},
         bad,
         nullptr,
         nullptr,
         false,
         "'CPU' is neither wall nor cpu"},
        {{"--clock="}, bad, nullptr, nullptr, false, "--clock needs wall or cpu"},
        {{"--list-fillers"}, list, nullptr, nullptr, false, ""},
        {{"--list-fillers", "--help"}, help, nullptr, nullptr, false, ""},
    };
    for (const options_case& c : cases) {
        std::vector<const char*> argv = {"agg_perf_report"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const char* a : c.args) what += std::string(" ") + a;
        if (!fillers_built(c)) {
            std::printf("skipped, filler not built:%s\n", what.c_str());
            continue;
        }

        report_options o;
        // Left uninitialised, so the empty-string check further down also requires the parser to
        // write a terminator when nothing is wrong.
        char error[128];
        const parse_outcome outcome =
            parse_report_options(int(argv.size()), argv.data(), o, error, sizeof error);
        EXPECT_EQ(outcome, c.outcome) << what;
        // Branches on the actual outcome, not the expected one. If a good row is refused, the
        // comparison above has already failed, and the empty expected text matches any message; if
        // a bad row is accepted, its options are still compared.
        if (outcome == parse_outcome::usage_error) {
            EXPECT_NE(std::strstr(error, c.error), nullptr) << what << ": " << error;
            EXPECT_EQ(std::strchr(error, '\n'), nullptr) << what;
            continue;
        }
        EXPECT_STREQ(error, "") << what;
        // A null path means the option was not given. The "(none)" text stands in for it on both
        // sides, so two absent paths compare equal and a mismatch prints readably.
        EXPECT_STREQ(o.json_path ? o.json_path : "(none)", c.json ? c.json : "(none)")
            << what;
        EXPECT_STREQ(o.png_dir ? o.png_dir : "(none)", c.png ? c.png : "(none)") << what;
        EXPECT_EQ(o.quiet, c.quiet) << what;
        EXPECT_EQ(filler_keys(o), c.fillers) << what;
        EXPECT_STREQ(o.chart_path ? o.chart_path : "(none)", c.chart ? c.chart : "(none)")
            << what;
        EXPECT_EQ(o.iteration_limit, c.iterations) << what;
        EXPECT_EQ(o.rounds, c.rounds) << what;
        EXPECT_EQ(o.clock, c.clock) << what;
    }
}

} // namespace
