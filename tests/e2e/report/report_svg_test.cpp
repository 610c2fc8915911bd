/*
 * Runs the report program as a child process on SVG input and checks its exit code, its two output
 * streams and the files it leaves. Each test owns a scratch directory that holds its inputs, the
 * captured streams and the requested outputs, so the directory object must outlive every run and
 * every file check. One test feeds in unusable arguments and expects a refusal that leaves no
 * output behind; the other loads usable drawings and follows them through the progress text, the
 * result lines, the accuracy table and the JSON.
 */
#include <gtest/gtest.h>

#include "report_test_files.h"

#include <cstdio>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The report run for real (REPORT_PROGRAM) with drawings as tests: bad ones
// stop it before any output, good ones become tests after the six.

namespace {

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A failed ASSERT_TRUE returns from this helper only; the calling test is marked failed but
// carries on.
void write_text(const std::string& path, const char* text)
{
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f) << path;
    std::fputs(text, f);
    std::fclose(f);
}

struct scratch_dir
{
    std::string path;
    scratch_dir()
    {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/report_svg_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~scratch_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

struct run_result
{
    int exit_code;
    std::string out, err;
};

// The command goes through the shell, so arguments holding characters such as | or $ must arrive
// already quoted, as the --tests patterns do. Both streams go to files in the scratch directory
// and are read once the command has ended.
run_result run(const scratch_dir& d, const std::string& args)
{
    const std::string out = d.path + "/.stdout", err = d.path + "/.stderr";
    const std::string command =
        std::string(REPORT_PROGRAM) + " " + args + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    // An exit status lies in 0 to 255, so -1 for an abnormal end cannot be mistaken for an
    // expected code.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

struct bad_input_case
{
    const char* what;
    std::string args;
    const char* message; // text standard error must hold
};

TEST(report_svg, bad_drawings_exit_2_naming_the_file_and_write_nothing)
{
    scratch_dir d;
    const std::string p = d.path + "/";
    write_text(p + "broken.svg", "<svg xmlns='http://www.w3.org/2000/svg'><rect");
    // Well-formed XML under a compressed name, so only the mismatch between name and content is
    // left to complain about.
    write_text(p + "plain.svgz", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    // This one parses, but text is its only content, which leaves no shape to fill.
    write_text(p + "nothing.svg",
               "<svg xmlns='http://www.w3.org/2000/svg'><text>hi</text></svg>");
    mkdir((p + "empty").c_str(), 0755);
    write_text(p + "empty/notes.txt", "no drawing here");
    const std::string good = std::string(SCENES_TEST_DATA) + "/features.svg";

    const bad_input_case cases[] = {
        {"missing file", "--svg " + p + "missing.svg", "missing.svg: No such file"},
        {"malformed XML", "--svg " + p + "broken.svg", "broken.svg: "},
        {"not gzip", "--svg " + p + "plain.svgz", "plain.svgz: named .svgz but not gzip"},
        {"nothing to fill", "--svg " + p + "nothing.svg", "nothing.svg: "},
        {"a good drawing before a bad one", "--svg " + good + " --svg " + p + "broken.svg",
         "broken.svg: "},
        {"folder without drawings", "--svg-dir " + p + "empty", "empty"},
        {"missing folder", "--svg-dir " + p + "gone", "gone"},
        {"pattern matching nothing", "--svg " + good + " --tests 'tiger'",
         "--tests 'tiger' matches no test; the tests are:\n  QT Polygon 1 e/o fill"},
    };
    for (const bad_input_case& c : cases) {
        // Every kind of output is requested in each case, so that a missing file shows the run
        // stopped early and not that nobody asked for it.
        const run_result r = run(d, c.args + " --json " + p + "r.json --png " + p +
                                        "png --chart " + p + "c.png");
        EXPECT_EQ(r.exit_code, 2) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
        for (const char* file : {"r.json", "png", "c.png", "c-accuracy.png"})
            EXPECT_FALSE(exists(p + file)) << c.what << ": " << file << " was written";
    }
    // The pattern's list names the drawings too.
    const run_result r = run(d, "--svg " + good + " --tests '^$'");
    // '^$' matches only an empty name, which forces the list of tests to be printed.
    EXPECT_NE(r.err.find("\n  features.svg"), std::string::npos) << r.err;
}

TEST(report_svg, drawings_run_as_tests_after_the_six_with_their_counts_in_the_json)
{
    scratch_dir d;
    const std::string good = std::string(SCENES_TEST_DATA) + "/features.svg";
    // The same file twice: the second test gets a name of its own.
    const run_result r =
        run(d, "--svg " + good + " --svg-dir " + SCENES_TEST_DATA +
                   " --tests 'svg|n/z' --iterations 1 --json " + d.path + "/r.json");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("features.svg: 13 shapes"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" ms\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("loaded in "), std::string::npos) << r.err;
    // The overlay's lines, in test order: the three n/z tests, then the drawings.
    const size_t n_z = r.out.find("AGG filler: QT Polygon 3 n/z fill ");
    const size_t first = r.out.find("AGG filler: features.svg ");
    // The search for the plain name would also hit this line, since "features.svg " begins
    // "features.svg (2) ". If the plain line were missing or came later, both searches would give
    // the same position and the strict comparison below would fail.
    const size_t second = r.out.find("AGG filler: features.svg (2) ");
    const size_t other = r.out.find("AGG filler: non_ascii_colour.svg ");
    EXPECT_EQ(r.out.find("e/o fill"), std::string::npos) << r.out;
    // These must be fatal: npos is the largest size_t, so a missing last line would otherwise pass
    // the order checks.
    ASSERT_NE(n_z, std::string::npos) << r.out;
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_NE(second, std::string::npos) << r.out;
    ASSERT_NE(other, std::string::npos) << r.out;
    EXPECT_LT(n_z, first);
    EXPECT_LT(first, second);
    EXPECT_LT(second, other);
    // The accuracy table has a row for the drawing.
    EXPECT_NE(r.out.find("\nAGG filler/features.svg  "), std::string::npos) << r.out;

    const std::string json = read_file(d.path + "/r.json");
    EXPECT_NE(json.find("\"svg_files\": ["), std::string::npos);
    // One unbroken string ties the counts to the renamed second copy, whose file field still gives
    // the name without the suffix.
    EXPECT_NE(json.find("{\"name\": \"features.svg (2)\", \"file\": \"features.svg\", "
                        "\"shapes\": 13, \"vertices\": 1525, \"strokes\": 4, "
                        "\"gradients_drawn_flat\": 2"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"name\": \"AGG filler/features.svg\""), std::string::npos);
    EXPECT_NE(json.find("\"load_ms\": "), std::string::npos);
}

} // namespace
