#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/report/report_options.h"

namespace {

struct options_case
{
    std::vector<const char*> args; // after the program name
    parse_outcome outcome;
    const char* json;   // expected path, or null
    const char* png;    // expected directory, or null
    bool quiet;
    const char* error;  // text the error line must contain
    const char* fillers = "agg"; // expected keys, comma-separated
    const char* chart = nullptr; // expected path, or null
};

std::string filler_keys(const report_options& o)
{
    std::string keys;
    for (int32_t i = 0; i < o.filler_count; ++i)
        keys += std::string(i ? "," : "") + filler_kind_key(o.fillers[i]);
    return keys;
}

TEST(report_options, parses_options_and_rejects_bad_ones_with_one_line)
{
    const parse_outcome run = parse_outcome::run;
    const parse_outcome help = parse_outcome::help;
    const parse_outcome bad = parse_outcome::usage_error;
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
        {{"results.json"}, bad, nullptr, nullptr, false, "unexpected argument 'results.json'"},
        {{"--json"}, bad, nullptr, nullptr, false, "--json needs a file name"},
        {{"--json="}, bad, nullptr, nullptr, false, "--json needs a file name"},
        {{"--json", "--quiet"}, bad, nullptr, nullptr, false, "--json needs a file name"},
        {{"--png"}, bad, nullptr, nullptr, false, "--png needs a directory"},
        {{"--help", "--bogus"}, bad, nullptr, nullptr, false, "unknown option '--bogus'"},
        {{"--fillers", "freetype,agg,qt,cairo"}, run, nullptr, nullptr, false, "",
         "freetype,agg,qt,cairo"},
        {{"--fillers=cairo", "--chart", "c.png"}, run, nullptr, nullptr, false, "", "cairo",
         "c.png"},
        {{"--fillers", "qt", "--fillers", "agg,qt"}, run, nullptr, nullptr, false, "",
         "agg,qt"},
        {{"--fillers", "agg,AGG"}, bad, nullptr, nullptr, false, "unknown filler 'AGG'"},
        {{"--fillers", "cairo,cairo"}, bad, nullptr, nullptr, false,
         "filler 'cairo' given twice"},
        {{"--fillers", "agg,"}, bad, nullptr, nullptr, false, "empty filler name"},
        {{"--fillers", "--quiet"}, bad, nullptr, nullptr, false, "--fillers needs a list"},
        {{"--chart="}, bad, nullptr, nullptr, false, "--chart needs a file name"},
    };
    for (const options_case& c : cases) {
        std::vector<const char*> argv = {"agg_perf_report"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const char* a : c.args) what += std::string(" ") + a;

        report_options o;
        char error[128];
        const parse_outcome outcome =
            parse_report_options(int(argv.size()), argv.data(), o, error, sizeof error);
        EXPECT_EQ(outcome, c.outcome) << what;
        if (outcome == parse_outcome::usage_error) {
            EXPECT_NE(std::strstr(error, c.error), nullptr) << what << ": " << error;
            EXPECT_EQ(std::strchr(error, '\n'), nullptr) << what;
            continue;
        }
        EXPECT_STREQ(error, "") << what;
        EXPECT_STREQ(o.json_path ? o.json_path : "(none)", c.json ? c.json : "(none)") << what;
        EXPECT_STREQ(o.png_dir ? o.png_dir : "(none)", c.png ? c.png : "(none)") << what;
        EXPECT_EQ(o.quiet, c.quiet) << what;
        EXPECT_EQ(filler_keys(o), c.fillers) << what;
        EXPECT_STREQ(o.chart_path ? o.chart_path : "(none)", c.chart ? c.chart : "(none)")
            << what;
    }
}

} // namespace
