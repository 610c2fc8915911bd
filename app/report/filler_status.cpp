#include "app/report/filler_status.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "app/multi_benchmark_wiring.h"
#include "harness/test_case.h"
#include "polygons/polygon_test_set.h"

namespace {

const int image_width = benchmark_image_width, image_height = benchmark_image_height;

// The most address space a probe child may add to what it inherited: far
// above what any filler needs for these tests (under 100 MB measured), so
// that a library whose memory runs away dies in its child instead of
// taking the machine's memory. Not under AddressSanitizer, whose allocator
// reserves its own large ranges as it goes.
const rlim_t probe_extra_address_space = rlim_t(1) << 30;

#if defined(__SANITIZE_ADDRESS__)
const bool cap_probe_memory = false;
#else
const bool cap_probe_memory = true;
#endif

// What the child reports after each fill: the run it finished and, for run
// 0 with the exact frames, the area error against them (NaN otherwise).
struct probe_record
{
    int32_t run;
    double area_error;
};

// The address space this process holds, in bytes; 0 when unknown.
rlim_t address_space_now()
{
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

// In the child: wires the filler alone and fills test t once for every run
// the timed run will make, with the same matrices (an old library may fail
// on a frame other than the first), writing a record after each fill. The
// exit status says whether it got through.
[[noreturn]] void probe_child(const filler_descriptor* d, const test_definition* list,
                              int32_t test_count, int32_t t, int32_t runs,
                              const exact_frames* exact, int fd)
{
    // Whatever an old library prints belongs to no report.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
    }
    if (cap_probe_memory) {
        const rlim_t now = address_space_now();
        rlimit limit;
        if (now > 0 && getrlimit(RLIMIT_AS, &limit) == 0 &&
            (limit.rlim_cur == RLIM_INFINITY ||
             limit.rlim_cur > now + probe_extra_address_space)) {
            limit.rlim_cur = now + probe_extra_address_space;
            setrlimit(RLIMIT_AS, &limit);
        }
    }
    unsigned char* pixels = new (std::nothrow) unsigned char[image_width * image_height *
                                                             bgra_image::bytes_per_pixel];
    if (!pixels) _exit(3);
    std::memset(pixels, 255,
                size_t(image_width) * image_height * bgra_image::bytes_per_pixel);
    agg::rendering_buffer image(pixels, image_width, image_height,
                                image_width * bgra_image::bytes_per_pixel);
    filler_lineup* lineup = nullptr;
    benchmark_suite* suite = nullptr;
    wire_multi_benchmark(image, &d, 1, list, test_count, lineup, suite);
    if (!suite) _exit(3);
    for (int32_t run = 0; run < runs; ++run) {
        suite->tests[t]->execute(*suite->fillers[0], lineup->target(),
                                 polygon_test_matrix(run));
        probe_record r = {run, NAN};
        if (run == 0 && exact)
            r.area_error = measure_frame(image, exact->frame(t, false)).area_error_pct;
        if (write(fd, &r, sizeof r) != ssize_t(sizeof r)) _exit(4);
    }
    _exit(0); // no destructors: the parent owns nothing the child made
}

double now_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs one probe of runs fills; fills status when the filler failed the
// test. Each fill has timeout_seconds from the end of the one before.
void probe(const filler_descriptor* d, const test_definition* list, int32_t test_count,
           int32_t t, int32_t runs, const exact_frames* exact, key_status& status,
           int timeout_seconds)
{
    int fds[2];
    if (pipe(fds) != 0) return; // cannot probe: the filler is trusted
    std::fflush(nullptr);       // nothing buffered is written twice
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    if (child == 0) {
        close(fds[0]);
        probe_child(d, list, test_count, t, runs, exact, fds[1]);
    }
    close(fds[1]);
    double area_error = NAN;
    int32_t done = 0; // fills the child reported
    bool timed_out = false;
    double deadline = now_seconds() + timeout_seconds;
    while (done < runs) {
        const double left = deadline - now_seconds();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p = {fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left * 1000) + 1);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        probe_record r;
        if (read(fds[0], &r, sizeof r) != ssize_t(sizeof r) || r.run != done)
            break; // the child ended (or wrote nonsense)
        if (r.run == 0) area_error = r.area_error;
        ++done;
        deadline = now_seconds() + timeout_seconds;
    }
    close(fds[0]);
    if (timed_out) kill(child, SIGKILL);
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {}
    status.state = key_state::failed;
    const int32_t at = done + 1; // the run that did not finish, from 1
    if (timed_out) {
        std::snprintf(status.reason, sizeof status.reason,
                      "failed: no fill within %d s (run %d of %d)", timeout_seconds,
                      int(at), int(runs));
    } else if (done < runs && WIFSIGNALED(wait_status)) {
        std::snprintf(status.reason, sizeof status.reason,
                      "failed: crashed (%s) in run %d of %d",
                      strsignal(WTERMSIG(wait_status)), int(at), int(runs));
    } else if (done < runs || !WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
        std::snprintf(status.reason, sizeof status.reason,
                      "failed: probe fill did not finish (run %d of %d)", int(at),
                      int(runs));
    } else if (std::fabs(area_error) > probe_area_tolerance_pct) {
        std::snprintf(status.reason, sizeof status.reason,
                      "failed: drew %+.1f%% of the exact area", area_error);
    } else {
        status.state = key_state::ok;
    }
}

} // namespace

void decide_filler_status(const report_options& options, const test_definition* list,
                          int32_t test_count, const exact_frames* exact, key_status* out,
                          int timeout_seconds)
{
    for (int32_t f = 0; f < options.filler_count; ++f) {
        const filler_descriptor* d = options.fillers[f];
        for (int32_t t = 0; t < test_count; ++t) {
            key_status& s = out[f * test_count + t];
            s = key_status();
            if (test_definition_rules(list[t]) & ~d->rules) {
                s.state = key_state::not_applicable;
                std::snprintf(s.reason, sizeof s.reason, "n/a: draws only %s",
                              d->rules & rule_bit(rule_non_zero) ? "non-zero"
                                                                 : "even-odd");
                continue;
            }
            if (d->probe_first)
                probe(d, list, test_count, t, options.iteration_limit + 1, exact, s,
                      timeout_seconds);
        }
    }
}

void decide_filler_status(const report_options& options, const exact_frames* exact,
                          key_status* out, int timeout_seconds)
{
    decide_filler_status(options, polygon_test_definitions(), polygon_test_count, exact, out,
                         timeout_seconds);
}
