#include <gtest/gtest.h>

#include "report_test_files.h"
#include "scratch_dir.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// --instructions and --counters, run for real (REPORT_PROGRAM, set by the
// build), output redirected into files of a scratch directory.

namespace {

// Runs the report with args (and env before it); its exit status.
int run_report(const std::string& env, const std::string& args, const std::string& dir)
{
    const std::string command = env + " " + REPORT_PROGRAM + " " + args + " >" + dir +
                                "/.stdout 2>" + dir + "/.stderr";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every value of the JSON member key, in order.
std::vector<double> json_values(const std::string& json, const std::string& key)
{
    std::vector<double> values;
    const std::string member = "\"" + key + "\": ";
    for (std::size_t at = json.find(member); at != std::string::npos;
         at = json.find(member, at + 1))
        values.push_back(std::strtod(json.c_str() + at + member.size(), nullptr));
    return values;
}

struct bad_case
{
    const char* what;
    const char* env;
    const char* args;
    const char* stderr_has;
};

TEST(report_counting, bad_input_exits_2_with_one_line_and_leaves_no_file)
{
    scratch_dir dir("report_counting");
    const bad_case cases[] = {
        {"counters with a value", "", "--counters=all", "unknown option '--counters=all'"},
        {"counters with an argument", "", "--counters cycles",
         "unexpected argument 'cycles'"},
        {"instructions with a value", "", "--instructions=5",
         "unknown option '--instructions=5'"},
        {"no valgrind on PATH", "PATH=/nonexistent", "--instructions --iterations 1",
         "install the Debian package valgrind"},
    };
    for (const bad_case& c : cases) {
        EXPECT_EQ(run_report(c.env, std::string(c.args) + " --json " + dir.path + "/r.json",
                             dir.path),
                  2)
            << c.what;
        const std::string err = read_file(dir.path + "/.stderr");
        EXPECT_NE(err.find(c.stderr_has), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << c.what << ": " << err;
        EXPECT_EQ(read_file(dir.path + "/.stdout"), "") << c.what;
        EXPECT_EQ(access((dir.path + "/r.json").c_str(), F_OK), -1) << c.what;
    }
}

// Instruction counts do not depend on the clock or the load: two runs agree
// within 0.1 %, and every round entry carries its key's count.
TEST(report_counting, instruction_counts_repeat_and_reach_the_table_and_json)
{
#ifdef REPORT_PROGRAM_SANITIZED
    GTEST_SKIP() << "the sanitized program cannot run under valgrind";
#endif
    scratch_dir dir("report_counting");
    const std::string args =
        "--instructions --fillers agg --tests 'Polygon 2' --iterations 1 --no-accuracy "
        "--json " + dir.path + "/";
    std::vector<double> counts[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = "run" + std::to_string(i) + ".json";
        ASSERT_EQ(run_report("", args + name, dir.path), 0)
            << read_file(dir.path + "/.stderr");
        const std::string text = read_file(dir.path + "/.stdout");
        EXPECT_NE(text.find("instructions per fill (callgrind, 2 runs per test); x = ratio "
                            "to AGG filler\n"),
                  std::string::npos)
            << text;
        counts[i] = json_values(read_file(dir.path + "/" + name), "instructions");
    }
    ASSERT_EQ(counts[0].size(), 2u); // one round entry per test
    ASSERT_EQ(counts[1].size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_GT(counts[0][k], 0.0);
        EXPECT_LE(std::fabs(counts[0][k] - counts[1][k]), 0.001 * counts[0][k])
            << counts[0][k] << " vs " << counts[1][k];
    }
}

// The software counters are always shown; the hardware ones are in the
// JSON exactly when the table does not say they are missing.
TEST(report_counting, counters_reach_the_table_and_json)
{
    scratch_dir dir("report_counting");
    ASSERT_EQ(run_report("",
                         "--counters --tests 'Polygon 2 e/o' --iterations 3 --no-accuracy "
                         "--rounds 2 --json " + dir.path + "/c.json",
                         dir.path),
              0)
        << read_file(dir.path + "/.stderr");
    const std::string text = read_file(dir.path + "/.stdout");
    const std::string json = read_file(dir.path + "/c.json");
    EXPECT_NE(text.find("event counters per fill"), std::string::npos) << text;
    EXPECT_NE(text.find(" of 8 fills\n"), std::string::npos) << text; // 2 rounds of 4
    const bool no_hardware =
        text.find("hardware counters: not available on this machine\n") != std::string::npos;
    EXPECT_EQ(json_values(json, "cycles").size(), no_hardware ? 0u : 2u);
    const std::vector<double> faults = json_values(json, "page_faults");
    ASSERT_EQ(faults.size(), 2u); // page faults are always counted
    for (double f : faults) EXPECT_GE(f, 0.0);
    EXPECT_EQ(json_values(json, "switched_fills").size(), 2u);
}

} // namespace
