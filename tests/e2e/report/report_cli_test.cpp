/*
 * Runs the report program through the shell, the way a user would, and judges it by exit status,
 * the two output streams and the files it leaves. Each test makes its own scratch directory with
 * mkdtemp, redirects output into it, reads the files back and then empties it, because rmdir
 * refuses a directory that still has entries. Tables of cases drive the option errors, the
 * terminal behaviour and the start without a display; the other tests look for marker texts in the
 * table, JSON, page and Markdown.
 */
#include <gtest/gtest.h>

#include "report_test_files.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <dirent.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

// The program is run for real (REPORT_PROGRAM, set by the build), with its
// output redirected into files of a scratch directory.

namespace {

// Sorted names of the entries in path, since readdir promises no order. Names starting with a dot
// are left out, which drops "." and ".." and also hides the captured streams of the first test. A
// directory that cannot be opened gives an empty list.
std::vector<std::string> list_dir(const std::string& path)
{
    std::vector<std::string> names;
    DIR* d = opendir(path.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    if (d) closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Counts newlines, so a last line without one does not count.
int count_lines(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

// One command line and what it must produce. The args are pasted unquoted into a shell command, so
// spaces separate arguments and shell characters would take effect.
struct cli_case
{
    const char* what;
    std::string args;
    int exit_code;
    int stderr_lines;
    std::string stderr_has; // text the error line must contain
    const char* stdout_has; // "" for an empty standard output
};

TEST(report_cli, exit_codes_messages_and_no_partial_files)
{
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/report_cli_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // The leading dots keep both captures out of list_dir, so the final listing shows just what
    // the program and the test itself created.
    const std::string out = dir + "/.stdout", err = dir + "/.stderr";
    // An empty regular file, used in the cases below as a path component where a directory is
    // needed, to provoke "Not a directory".
    FILE* plain = std::fopen((dir + "/plain").c_str(), "w");
    ASSERT_TRUE(plain);
    std::fclose(plain);

    // The table fixes the exit codes: 2 for a command line that is rejected, 1 for an output that
    // cannot be created, 0 for success. Each failure prints exactly one line on standard error and
    // nothing on standard output.
    const cli_case cases[] = {
        {"unknown option", "--bogus", 2, 1, "unknown option '--bogus'", ""},
        {"missing value", "--json", 2, 1, "--json needs a file name", ""},
        {"empty value", "--png=", 2, 1, "--png needs a directory", ""},
        {"stray argument", "results.json", 2, 1, "unexpected argument", ""},
        {"help", "--help", 0, 0, "", "--json FILE"},
        {"JSON in a missing directory", "--json " + dir + "/missing/r.json", 1, 1,
         "/missing/r.json': No such file or directory", ""},
        {"JSON under a plain file", "--json " + dir + "/plain/r.json", 1, 1,
         "/plain/r.json': Not a directory", ""},
        {"JSON onto a directory", "--json " + dir, 1, 1, "Is a directory", ""},
        {"images into a plain file", "--png " + dir + "/plain", 1, 1,
         "/plain': Not a directory", ""},
        {"images under a missing directory", "--png " + dir + "/missing/png", 1, 1,
         "/missing/png': No such file or directory", ""},
        {"unknown filler", "--fillers agg,nonesuch", 2, 1, "unknown filler 'nonesuch'",
         ""},
        {"filler twice", "--fillers agg,agg", 2, 1, "filler 'agg' given twice", ""},
        {"empty filler name", "--fillers agg,,qt", 2, 1, "empty filler name", ""},
        {"no filler list", "--fillers", 2, 1, "--fillers needs a list", ""},
        {"chart in a missing directory", "--chart " + dir + "/missing/c.png", 1, 1,
         "/missing/c.png': No such file or directory", ""},
        {"no page name", "--html", 2, 1, "--html needs a file name", ""},
        // The files opened before the one that fails are removed again.
        {"page in a missing directory",
         "--json " + dir + "/p.json --html " + dir + "/missing/r.html", 1, 1,
         "cannot write page '" + dir + "/missing/r.html': No such file or directory", ""},
        {"Markdown onto a directory",
         "--html " + dir + "/p.html --markdown " + dir, 1, 1,
         "cannot write Markdown file '" + dir + "': Is a directory", ""},
        {"iterations not a number", "--iterations 2x", 2, 1,
         "--iterations '2x' is not a whole number from 0 to 100000", ""},
        {"iterations too many", "--iterations=100001", 2, 1, "is not a whole number", ""},
        {"rounds out of range", "--rounds 0", 2, 1,
         "--rounds '0' is not a whole number from 1 to 1000", ""},
        {"unknown clock", "--clock=tsc", 2, 1, "--clock 'tsc' is neither wall nor cpu",
         ""},
        {"list of fillers", "--list-fillers", 0, 0, "", "AGG 2.x rasterizer_scanline_aa"},
        // A short run: nothing on either stream, and the file complete.
        {"quiet run", "--quiet --iterations 2 --json " + dir + "/q.json", 0, 0, "", ""},
    };
    for (const cli_case& c : cases) {
        const std::string command =
            std::string(REPORT_PROGRAM) + " " + c.args + " >" + out + " 2>" + err;
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; WEXITSTATUS means something only
        // after a normal exit.
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.what;
        const std::string stdout_text = read_file(out);
        const std::string stderr_text = read_file(err);
        EXPECT_EQ(count_lines(stderr_text), c.stderr_lines)
            << c.what << ": " << stderr_text;
        // An empty stderr_has is found at position 0 and passes, so for the successful cases the
        // line count of 0 is the real check.
        EXPECT_NE(stderr_text.find(c.stderr_has), std::string::npos)
            << c.what << ": " << stderr_text;
        // Searching for "" would succeed on any output, so the empty case needs a comparison of
        // its own.
        if (*c.stdout_has)
            EXPECT_NE(stdout_text.find(c.stdout_has), std::string::npos) << c.what;
        else
            EXPECT_EQ(stdout_text, "") << c.what;
    }

    // Nothing but the complete JSON of the quiet run was left behind.
    EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"plain", "q.json"}));
    const std::string json = read_file(dir + "/q.json");
    // The first 14 characters and the last 4 are the opening and the closing of the document; a
    // file cut short would lack the closing brackets.
    EXPECT_EQ(json.substr(0, 14), "{\n  \"context\":");
    EXPECT_EQ(json.substr(json.size() - 4), "]\n}\n");

    // list_dir does not return the dot files, so the two captures are unlinked separately before
    // rmdir.
    for (const std::string& f : list_dir(dir)) unlink((dir + "/" + f).c_str());
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(dir.c_str());
}

TEST(report_cli, no_accuracy_leaves_out_the_table_counters_images_and_page_parts)
{
    char tmpl[] = "/tmp/report_acc_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // Both runs write the same report files, the second over the first, while the images go to a
    // directory per run so that they can be counted separately.
    for (bool accuracy : {true, false}) {
        SCOPED_TRACE(accuracy ? "with the accuracy pass" : "--no-accuracy");
        const std::string png = dir + (accuracy ? "/with" : "/without");
        const std::string command = std::string(REPORT_PROGRAM) + " --iterations 0 " +
                                    (accuracy ? "" : "--no-accuracy ") + "--json " + dir +
                                    "/r.json --png " + png + " --html " + dir +
                                    "/r.html --markdown " + dir + "/r.md >" + dir + "/out";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string text = read_file(dir + "/out");
        const std::string json = read_file(dir + "/r.json");
        // Presence is compared with the flag, so one line demands the text in the first run and
        // its absence in the second.
        EXPECT_EQ(text.find("accuracy against exact coverage") != std::string::npos,
                  accuracy);
        EXPECT_EQ(json.find("\"mean_abs_error\"") != std::string::npos, accuracy);
        // The page and the summary say the pass was skipped instead of
        // showing its parts.
        const std::string page = read_file(dir + "/r.html");
        const std::string markdown = read_file(dir + "/r.md");
        EXPECT_EQ(page.find("<section id=\"accuracy\">") != std::string::npos, accuracy);
        EXPECT_EQ(page.find("alt=\"error place\"") != std::string::npos, accuracy);
        EXPECT_EQ(page.find("<svg") != std::string::npos, accuracy);
        // The comparison is turned round here: the notice must be absent when the pass ran and
        // present when it was skipped.
        EXPECT_EQ(page.find("Accuracy not measured") == std::string::npos, accuracy);
        EXPECT_EQ(markdown.find("| pixels \\> 16 |") != std::string::npos, accuracy);
        EXPECT_EQ(markdown.find("Accuracy not measured") == std::string::npos, accuracy);
        // One frame per test (first and last are the same run), and with the
        // pass its error image and the exact image.
        EXPECT_EQ(list_dir(png).size(), accuracy ? 18u : 6u);
        for (const std::string& f : list_dir(png)) unlink((png + "/" + f).c_str());
        rmdir(png.c_str());
    }
    for (const char* name : {"/r.json", "/r.html", "/r.md", "/out"})
        unlink((dir + name).c_str());
    rmdir(dir.c_str());
}

// A filler that draws only one rule sits out the other rule's tests, and
// every table, the overlay lines and the JSON say so instead of a time.
TEST(report_cli, a_rule_the_filler_lacks_shows_as_not_applicable)
{
    char tmpl[] = "/tmp/report_na_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    ASSERT_EQ(
        std::system(
            (std::string(REPORT_PROGRAM) + " --list-fillers >" + dir + "/list").c_str()),
        0);
    // The newline ties the match to the start of a line, so "stb " inside a description does not
    // count.
    if (read_file(dir + "/list").find("\nstb ") == std::string::npos) {
        // GTEST_SKIP returns from the test, so the scratch directory has to be cleared before it.
        unlink((dir + "/list").c_str());
        rmdir(dir.c_str());
        GTEST_SKIP() << "built without the stb_truetype filler";
    }
    const std::string command = std::string(REPORT_PROGRAM) +
                                " --fillers agg,stb --iterations 0 --json " + dir +
                                "/r.json >" + dir + "/out";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string text = read_file(dir + "/out");
    const std::string json = read_file(dir + "/r.json");
    for (const char* line :
         {"stb_truetype filler: QT Polygon 1 e/o fill n/a\n",
          "stb_truetype filler/QT Polygon 3 e/o fill n/a: draws only non-zero\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The non-zero variant of the same polygon is one the filler can draw, so it must not be
    // marked.
    EXPECT_EQ(text.find("stb_truetype filler: QT Polygon 1 n/z fill n/a"),
              std::string::npos);
    // Counts the entries flagged as errors. Stepping at by one past each match keeps find from
    // returning the same place again; the 3 expected are the even-odd tests of the three polygons.
    size_t errors = 0;
    for (size_t at = 0;
         (at = json.find("\"error_occurred\": true", at)) != std::string::npos; ++at)
        ++errors;
    EXPECT_EQ(errors, 3u);
    EXPECT_NE(json.find("\"error_message\": \"n/a: draws only non-zero\""),
              std::string::npos);
    for (const char* f : {"/list", "/out", "/r.json"}) unlink((dir + f).c_str());
    rmdir(dir.c_str());
}

// Extra arguments for a run on a terminal, and whether the progress bar must show up in the
// recording.
struct terminal_case
{
    const char* args;
    bool bar;
};

TEST(report_cli, progress_bar_only_on_a_terminal_and_not_when_quiet)
{
    // script(1) gives the program a terminal and records what it writes
    // there; standard output goes to /dev/null, so what is recorded is
    // standard error alone.
    const terminal_case cases[] = {{"", true}, {"--quiet", false}};
    char tmpl[] = "/tmp/report_tty_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string typescript = dir + "/typescript";
    for (const terminal_case& c : cases) {
        // The inner redirection, within the single quotes, belongs to the program; the outer one
        // silences script itself. With -e script returns the program's exit status, which is
        // checked below. Neither the program path nor the args may contain a single quote, as it
        // would end the quoted command early.
        const std::string command = std::string("script -qec '") + REPORT_PROGRAM +
                                    " --iterations 2 " + c.args + " >/dev/null' " +
                                    typescript + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.args;
        std::string seen = read_file(typescript);
        // The recording opens and closes with a "Script started/done" line.
        seen.erase(0, seen.find('\n') + 1);
        // The search includes the newline script puts before its closing line. In a quiet run that
        // newline is all that precedes it, so the match is at 0 and the erase leaves an empty
        // string.
        const size_t done = seen.rfind("\nScript done");
        seen.erase(done == std::string::npos ? seen.size() : done);
        if (c.bar) {
            EXPECT_NE(seen.find("\r["), std::string::npos) << c.args;
            EXPECT_NE(seen.find("] 100% QT Polygon 3 n/z fill"), std::string::npos)
                << c.args;
            // Erased at the end: the terminal is left on a clean line.
            EXPECT_EQ(seen.rfind("\r\033[K"), seen.size() - 4) << c.args;
        } else {
            EXPECT_EQ(seen, "") << c.args;
        }
    }
    unlink(typescript.c_str());
    rmdir(dir.c_str());
}

// The environment field is an env(1) command put in front of the shell that runs the script, so
// the change reaches that run alone.
struct fallback_case
{
    const char* what;
    const char* environment;
};

// Covers both ways of having no display: the variable missing, and the variable naming a display
// nobody serves. Either way the script must succeed, say so in a single line on standard error and
// print the ordinary report on standard output.
TEST(report_cli, make_run_falls_back_to_the_report_without_a_display)
{
    const fallback_case cases[] = {
        {"DISPLAY unset", "env -u DISPLAY"},
        {"DISPLAY at no server", "env DISPLAY=:987"},
    };
    char tmpl[] = "/tmp/report_run_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string out = dir + "/stdout", err = dir + "/stderr";
    for (const fallback_case& c : cases) {
        const std::string command = std::string(c.environment) + " sh " + RUN_SCRIPT +
                                    " " + REPORT_BUILD_DIR + " --iterations 1 >" + out +
                                    " 2>" + err;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        const std::string stderr_text = read_file(err);
        EXPECT_EQ(count_lines(stderr_text), 1) << c.what << ": " << stderr_text;
        EXPECT_NE(stderr_text.find("headless report"), std::string::npos) << c.what;
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // report's first line must come before any other output.
        EXPECT_EQ(read_file(out).rfind("AGG filler: QT Polygon 1 e/o fill ", 0), 0u)
            << c.what;
    }
    unlink(out.c_str());
    unlink(err.c_str());
    rmdir(dir.c_str());
}

} // namespace
