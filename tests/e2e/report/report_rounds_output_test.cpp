#include <gtest/gtest.h>

#include "report_test_files.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/filler_table.h"
#include "polygons/polygon_test_set.h"

// Checks what two short runs of several rounds left in REPORT_ROUNDS_DIR
// (made by the CTest fixture "report.rounds_runs", each with --fillers
// ROUNDS_FILLERS --iterations 4 --rounds 3): a.txt and a.json, b.json,
// and that Google Benchmark's compare.py reads the two files.

namespace {

const std::string output_dir = REPORT_ROUNDS_DIR;
const int rounds = 3;
const int runs_per_round = 5;

// Display names of the fillers the fixture ran, in the order given.
std::vector<std::string> filler_names()
{
    std::vector<std::string> names;
    std::stringstream keys(ROUNDS_FILLERS);
    for (std::string key; std::getline(keys, key, ',');)
        names.push_back(find_filler(key.c_str())->name);
    return names;
}

std::vector<std::string> result_names()
{
    std::vector<std::string> names;
    for (const std::string& f : filler_names())
        for (int t = 0; t < polygon_test_count; ++t)
            names.push_back(f + "/" + polygon_test_names[t]);
    return names;
}

// Median column of the statistics table by result name.
std::map<std::string, double> table_medians(const std::vector<std::string>& lines)
{
    std::map<std::string, double> medians;
    for (const std::string& name : result_names())
        for (const std::string& row : lines)
            if (row.compare(0, name.size() + 1, name + " ") == 0) {
                int runs = 0;
                double mean = 0, median = 0;
                if (std::sscanf(row.c_str() + name.size(), "%d %lf %lf", &runs, &mean,
                                &median) == 3 &&
                    runs == rounds * runs_per_round)
                    medians[name] = median;
            }
    return medians;
}

TEST(report_rounds_output, interval_table_follows_spanning_the_pooled_median)
{
    const std::vector<std::string> lines = read_lines(output_dir + "/a.txt");
    const std::map<std::string, double> medians = table_medians(lines);
    ASSERT_EQ(medians.size(), result_names().size()) << "a statistics row per result, "
                                                        "pooling every round's runs";
    size_t at = 0;
    // Three rounds' medians: their whole range, holding the median 75 % of
    // the time.
    const std::string heading = "intervals from the medians of 3 rounds, coverage 75.0% "
                                "(95% takes 6): median ms per run; x = ratio to ";
    while (at < lines.size() && lines[at].rfind(heading, 0) != 0) ++at;
    ASSERT_LT(at + 1, lines.size()) << "no interval table";
    const std::vector<std::string> fillers = filler_names();
    size_t row = at + 2;
    for (int t = 0; t < polygon_test_count; ++t)
        for (const std::string& f : fillers) {
            ASSERT_LT(row, lines.size());
            const std::string& l = lines[row++];
            SCOPED_TRACE(l);
            const std::string test = polygon_test_names[t];
            ASSERT_EQ(l.compare(0, test.size(), test), 0);
            const size_t name_at = l.find(f, test.size());
            ASSERT_NE(name_at, std::string::npos);
            double median = 0, low = 0, high = 0;
            ASSERT_EQ(std::sscanf(l.c_str() + name_at + f.size(), "%lf %lf .. %lf",
                                  &median, &low, &high),
                      3);
            EXPECT_LE(low, median);
            EXPECT_LE(median, high);
            // Each round's median has 3 of its 5 runs at or below it (and
            // at or above it), so 9 of the 15 pooled runs lie at or below
            // the highest round median: the pooled median lies within
            // their range, which three rounds' interval is.
            const double pooled = medians.at(f + "/" + test);
            // Printed to 4 decimals: half a unit of the last, and the
            // binary rounding of a value that falls on that half.
            EXPECT_LE(low, pooled + 5e-5 * (1 + 1e-9));
            EXPECT_LE(pooled, high + 5e-5 * (1 + 1e-9));
        }
    EXPECT_EQ(row, lines.size());
}

// One benchmark entry as Python's json module read it.
struct json_entry
{
    std::string name, run_type, aggregate;
    int repetitions = 0, repetition_index = -1;
    long iterations = 0;
    double real_time = 0, cpu_time = 0;
};

std::vector<json_entry> read_entries(const std::string& path)
{
    const std::string command =
        std::string(PYTHON3) +
        " -c \"import json,sys\n"
        "for b in json.load(open(sys.argv[1]))['benchmarks']:\n"
        "  print('|'.join([b['name'], b['run_type'], b.get('aggregate_name', ''),\n"
        "    str(b['repetitions']), str(b.get('repetition_index', -1)),\n"
        "    str(b['iterations']), repr(b['real_time']), repr(b['cpu_time'])]))\n\" " +
        path;
    std::vector<json_entry> entries;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return entries;
    for (const std::string& line : read_lines(p)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string s; std::getline(fields, s, '|');) f.push_back(s);
        if (f.size() != 8) return {};
        entries.push_back({f[0], f[1], f[2], std::stoi(f[3]), std::stoi(f[4]),
                           std::stol(f[5]), std::stod(f[6]), std::stod(f[7])});
    }
    if (pclose(p) != 0) return {};
    return entries;
}

TEST(report_rounds_output, json_has_an_entry_per_round_then_aggregates_over_every_run)
{
    const std::vector<json_entry> entries = read_entries(output_dir + "/a.json");
    const std::vector<std::string> names = result_names();
    const char* const aggregates[] = {"mean", "median", "stddev", "cv", "min", "max"};
    ASSERT_EQ(entries.size(), names.size() * (rounds + 6));
    size_t i = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        double sum_of_round_means = 0, sum_of_round_cpu_means = 0;
        for (int r = 0; r < rounds; ++r) {
            const json_entry& e = entries[i++];
            EXPECT_EQ(e.name, name);
            EXPECT_EQ(e.run_type, "iteration");
            EXPECT_EQ(e.repetitions, rounds);
            EXPECT_EQ(e.repetition_index, r);
            EXPECT_EQ(e.iterations, runs_per_round);
            sum_of_round_means += e.real_time;
            sum_of_round_cpu_means += e.cpu_time;
        }
        std::map<std::string, json_entry> by_aggregate;
        for (const char* a : aggregates) {
            const json_entry& e = entries[i++];
            EXPECT_EQ(e.name, name + "_" + a);
            EXPECT_EQ(e.run_type, "aggregate");
            EXPECT_EQ(e.aggregate, a);
            EXPECT_EQ(e.repetitions, rounds);
            EXPECT_EQ(e.iterations, rounds * runs_per_round);
            by_aggregate[a] = e;
        }
        // Rounds of equal size: the pooled mean is the mean of the rounds'.
        EXPECT_NEAR(by_aggregate["mean"].real_time, sum_of_round_means / rounds, 1e-9);
        EXPECT_LE(by_aggregate["min"].real_time, by_aggregate["median"].real_time);
        EXPECT_LE(by_aggregate["median"].real_time, by_aggregate["max"].real_time);
        // Thread CPU time is read on a clock of its own just outside the
        // wall readings (harness/tick_counter.h). A run's CPU time exceeds
        // its wall time by whatever the thread is charged between the two
        // readings: the clock reads, and anything the kernel handles on its
        // account just then (an interrupt, or the host taking the virtual
        // CPU when the guest does not deduct stolen time), which no fixed
        // bound holds on a busy machine; time the thread waits counts as
        // wall time only. So no aggregate of CPU time is bounded by its
        // wall counterpart either way. What holds: the thread ran, and the
        // CPU figures are statistics of their own runs.
        for (const char* a : {"mean", "median", "min", "max"})
            EXPECT_GT(by_aggregate[a].cpu_time, 0.0) << a;
        EXPECT_NEAR(by_aggregate["mean"].cpu_time, sum_of_round_cpu_means / rounds, 1e-9);
        EXPECT_LE(by_aggregate["min"].cpu_time, by_aggregate["median"].cpu_time);
        EXPECT_LE(by_aggregate["median"].cpu_time, by_aggregate["max"].cpu_time);
    }
    // Measured, not copied: the CPU readings take in clock reads the wall
    // readings leave out, so the two agreeing to the nanosecond in every
    // entry means one was copied.
    bool cpu_differs = false;
    for (const json_entry& e : entries) cpu_differs |= e.cpu_time != e.real_time;
    EXPECT_TRUE(cpu_differs) << "every cpu_time equals its real_time";
}

// compare.py needs scipy; the first python3 on the path may lack it.
std::string python_with_scipy()
{
    for (const std::string& python :
         {std::string(PYTHON3), std::string("/usr/bin/python3")}) {
        const std::string command = python + " -c 'import scipy' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) return python;
    }
    return "";
}

TEST(report_rounds_output, compare_py_compares_every_result_of_two_runs)
{
    const std::string compare = COMPARE_PY;
    if (access(compare.c_str(), R_OK) != 0)
        GTEST_SKIP() << compare
                     << " is missing: sh scripts/install-deps.sh installs "
                        "libbenchmark-tools";
    const std::string python = python_with_scipy();
    if (python.empty())
        GTEST_SKIP() << "no python3 with scipy: sh scripts/install-deps.sh installs "
                        "python3-scipy";
    const std::string command = python + " " + compare + " --no-color benchmarks " +
                                output_dir + "/a.json " + output_dir + "/b.json 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    const std::vector<std::string> lines = read_lines(p);
    const int status = pclose(p);
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    // A line per round and per aggregate of every result, and the U test
    // over the rounds.
    for (const std::string& name : result_names()) {
        int rows = 0;
        for (const std::string& l : lines) rows += l.rfind(name + " ", 0) == 0;
        EXPECT_EQ(rows, rounds) << name << "\n" << text;
        for (const char* suffix : {"_mean ", "_median ", "_stddev ", "_cv ", "_pvalue "})
            EXPECT_NE(text.find("\n" + name + suffix), std::string::npos)
                << name << suffix << "\n"
                << text;
    }
}

} // namespace
