/*
 * Counts instructions by starting this same executable under callgrind and reading the profiles it
 * leaves in a temporary folder. Parent and child share code and command line; an environment
 * variable set by run_child tells them apart, and become_counting_child trims the child's options.
 * In the child, mark_key_counted closes each key's share with a dump whose text names key and
 * runs. read_counted_profile parses that text with the same format string, so the mark, not the
 * file name, ties a profile to its key.
 */
#include "app/report/instruction_count.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/report/report_failure.h"
#include "harness/instruction_region.h"

const char counting_child_variable[] = "AGG_PERF_REPORT_CALLGRIND";

namespace {

// What a key's mark says, read back by read_counted_profile.
const char mark_format[] = "agg_perf_report key %d runs %d";
// Kept as an array, because sizeof minus one serves as its length when a line is matched and when
// the mark behind it is parsed.
const char trigger_prefix[] = "desc: Trigger: Client Request: ";

// The first executable "valgrind" on PATH, or empty.
std::string find_valgrind()
{
    const char* path = std::getenv("PATH");
    if (!path) return std::string();
    for (const char* p = path;;) {
        const char* end = std::strchr(p, ':');
        std::string dir(p, end ? std::size_t(end - p) : std::strlen(p));
        // An empty element of PATH means the current folder, so "/a::/b" tries /a, then ".", then
        // /b.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/valgrind";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (!end) return std::string();
        p = end + 1;
    }
}

// Removes the folder's files and the folder.
void remove_folder(const std::string& dir)
{
    // Handles a flat folder only: a subfolder would survive unlink and make rmdir fail. Errors are
    // ignored, as the counts have been read by then.
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
}

// Runs the command, standard output discarded; its exit status, or -1 when
// it could not be started or did not exit.
int run_child(const std::vector<std::string>& command, int32_t iterations)
{
    std::vector<char*> args;
    // execv wants pointers to non-const characters but does not change them. They point into
    // command, which has to outlive the call, and the list must end in null.
    for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Flushing before the fork puts the parent's pending text ahead of what the child prints and
    // leaves no copy of it in the child's buffers.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        char value[16];
        std::snprintf(value, sizeof value, "%d", int(iterations));
        // Set after the fork, so the parent's own environment never marks it as a child.
        setenv(counting_child_variable, value, 1);
        execv(args[0], args.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffers inherited from
        // the parent, and 127 reaches the caller as a failed status.
        _exit(127);
    }
    int status = 0;
    // A signal may interrupt the wait without the child having ended, so only other errors give
    // up.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Zero is a valid limit, which is why "not the child" is -1. The whole value must be a number in
// range: "10" gives 10, while "10x" and "-3" give -1.
int32_t counting_child_iterations()
{
    const char* value = std::getenv(counting_child_variable);
    if (!value || !*value) return -1;
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    return *end == '\0' && n >= 0 && n <= report_max_iterations ? int32_t(n) : -1;
}

bool become_counting_child(report_options& options)
{
    const int32_t iterations = counting_child_iterations();
    if (iterations < 0) return false;
    options.iteration_limit = iterations;
    options.rounds = 1;
    options.quiet = true;
    options.accuracy = false;
    // The child receives the same --instructions argument; without this reset it would start a
    // child of its own.
    options.instructions = false;
    options.counters = false;
    // Images are written during the run: the parent's timed run writes them.
    options.png_dir = nullptr;
    return true;
}

// The dump also zeroes callgrind's counters, so the next profile starts afresh. Call it once per
// key, after that key's last run and before the next key's first, or the counts of two keys mix.
void mark_key_counted(int32_t key, int32_t runs)
{
#ifdef HARNESS_HAS_CALLGRIND
    char mark[64];
    std::snprintf(mark, sizeof mark, mark_format, int(key), int(runs));
    CALLGRIND_DUMP_STATS_AT(mark);
#else
    (void)key;
    (void)runs;
#endif
}

// A mark "key 5 runs 11", events starting with Ir and "summary: 2200" yield key 5, 11 runs and
// 2200 instructions. key and runs may be overwritten even when the result is false.
bool read_counted_profile(FILE* in, int32_t& key, int32_t& runs, int64_t& instructions)
{
    bool marked = false, first_event_is_ir = false, counted = false;
    char line[512];
    while (std::fgets(line, sizeof line, in)) {
        int k = 0, r = 0;
        if (std::strncmp(line, trigger_prefix, sizeof trigger_prefix - 1) == 0) {
            marked = std::sscanf(line + sizeof trigger_prefix - 1, mark_format, &k, &r) == 2;
            key = k;
            runs = r;
        } else if (std::strncmp(line, "events:", 7) == 0) {
            char first[16] = "";
            // The totals list one number per event in the order of this line, and only the first
            // is read, so Ir has to come first.
            first_event_is_ir = std::sscanf(line + 7, "%15s", first) == 1 &&
                                std::strcmp(first, "Ir") == 0;
        } else if (std::strncmp(line, "summary:", 8) == 0 ||
                   std::strncmp(line, "totals:", 7) == 0) {
            counted = std::sscanf(std::strchr(line, ':') + 1, "%" SCNd64, &instructions) == 1;
            if (counted) break;
        }
    }
    // runs above zero protects the caller's division, and key from zero up its index; the upper
    // bound of key is left to the caller.
    return marked && first_event_is_ir && counted && runs > 0 && key >= 0;
}

int32_t counted_iterations(const report_options& options)
{
    return std::min(options.iteration_limit, counted_iteration_limit);
}

// per_fill is untouched when a return comes before the child was run; after that, each key holds a
// count or -1.
int count_instructions(char** argv, const report_options& options, double* per_fill,
                       int32_t key_count)
{
    const std::string valgrind = find_valgrind();
    if (valgrind.empty()) {
        std::fprintf(stderr,
                     "%s: --instructions needs valgrind, which is not installed "
                     "(install the Debian package valgrind)\n",
                     report_program);
        return exit_usage;
    }
    // The link names the running binary even when argv[0] is relative or was found through PATH.
    // readlink adds no terminator, hence the byte kept free.
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::fprintf(stderr, "%s: cannot find its own executable to run under valgrind\n",
                     report_program);
        return exit_failure;
    }
    self[n] = '\0';
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/agg_perf_callgrind.XXXXXX";
    // mkdtemp replaces the X's inside the string, so dir names the real folder from here on.
    if (!mkdtemp(&dir[0])) return fail_write("callgrind's folder", dir.c_str());

    // Collection starts switched off, so work outside the marked fill is not counted. %p becomes
    // the process id, which keeps the files of different processes apart.
    std::vector<std::string> command = {
        valgrind, "--tool=callgrind", "--quiet", "--collect-atstart=no",
        "--callgrind-out-file=" + dir + "/callgrind.out.%p", self};
    for (int i = 1; argv[i]; ++i) command.push_back(argv[i]);
    const int32_t iterations = counted_iterations(options);
    if (!options.quiet)
        std::fprintf(stderr, "%s: counting instructions under callgrind, %d runs per test\n",
                     report_program, int(iterations + 1));
    const int status = run_child(command, iterations);

    for (int32_t k = 0; k < key_count; ++k) per_fill[k] = -1.0;
    int32_t found = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (std::strncmp(e->d_name, "callgrind.out.", 14) != 0) continue;
            FILE* in = std::fopen((dir + "/" + e->d_name).c_str(), "r");
            if (!in) continue;
            int32_t key = -1, runs = 0;
            int64_t instructions = 0;
            // Profiles without a mark are passed over silently. For 2200 instructions in 11 runs
            // the key gets 200.
            if (read_counted_profile(in, key, runs, instructions) && key < key_count) {
                per_fill[key] = double(instructions) / double(runs);
                ++found;
            }
            std::fclose(in);
        }
        closedir(d);
    }
    // Removed before the outcome is judged, so that neither failure below leaves the folder
    // behind.
    remove_folder(dir);
    if (status != 0) {
        std::fprintf(stderr, "%s: the run under valgrind failed (exit status %d)\n",
                     report_program, status);
        return exit_failure;
    }
    // A successful run can still end here: built without HARNESS_HAS_CALLGRIND, mark_key_counted
    // does nothing and no profile carries a mark.
    if (found == 0) {
        std::fprintf(stderr, "%s: callgrind wrote no counts\n", report_program);
        return exit_failure;
    }
    return 0;
}

void print_instruction_table(FILE* out, const result_layout& layout,
                             const benchmark_result* results, int32_t reference,
                             int32_t runs_per_test)
{
    const int32_t tests = layout.test_count, fillers = layout.filler_count;
    // A reference out of range falls back to the first filler, so the layout needs at least one.
    if (reference < 0 || reference >= fillers) reference = 0;
    int width = 4; // "test"
    for (int32_t t = 0; t < tests; ++t)
        width = std::max(width, int(std::strlen(layout.test_names[t])));
    std::fprintf(out,
                 "instructions per fill (callgrind, %d runs per test); x = ratio to %s\n",
                 int(runs_per_test), layout.filler_names[reference]);
    std::fprintf(out, "%-*s", width, "test");
    for (int32_t f = 0; f < fillers; ++f) std::fprintf(out, "  %20s", layout.filler_names[f]);
    std::fputc('\n', out);
    for (int32_t t = 0; t < tests; ++t) {
        std::fprintf(out, "%-*s", width, layout.test_names[t]);
        const double base = results[reference * tests + t].instructions;
        for (int32_t f = 0; f < fillers; ++f) {
            // Negative means not counted. A base that is zero or uncounted leaves the count but no
            // ratio. Each form fills 20 characters, like the headings: 300 against a base of 200
            // shows x 1.50.
            const double v = results[f * tests + t].instructions;
            if (v < 0)
                std::fprintf(out, "  %20s", "-");
            else if (base > 0)
                std::fprintf(out, "  %13.0f x%5.2f", v, v / base);
            else
                std::fprintf(out, "  %13.0f x    -", v);
        }
        std::fputc('\n', out);
    }
}
