#include "app/report/filler_status.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "app/multi_benchmark_wiring.h"
#include "harness/test_case.h"
#include "polygons/polygon_test_set.h"

namespace {

const int image_width = 640, image_height = 480, bytes_per_pixel = 4;

// In the child: wires the filler alone, fills test t's first frame once and
// writes the area error against exact (NaN without exact) to fd. The exit
// status says whether it got that far.
[[noreturn]] void probe_child(const filler_descriptor* d, int32_t t,
                              const exact_frames* exact, int fd)
{
    // Whatever an old library prints belongs to no report.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
    }
    unsigned char* pixels =
        new (std::nothrow) unsigned char[image_width * image_height * bytes_per_pixel];
    if (!pixels) _exit(3);
    std::memset(pixels, 255, size_t(image_width) * image_height * bytes_per_pixel);
    agg::rendering_buffer image(pixels, image_width, image_height,
                                image_width * bytes_per_pixel);
    filler_lineup* lineup = nullptr;
    benchmark_suite* suite = nullptr;
    wire_multi_benchmark(image, &d, 1, lineup, suite);
    if (!suite) _exit(3);
    suite->tests[t]->execute(*suite->fillers[0], lineup->target(),
                             polygon_test_matrix(0));
    double area_error = NAN;
    if (exact)
        area_error = measure_frame(image, exact->coverage(t, false)).area_error_pct;
    if (write(fd, &area_error, sizeof area_error) != ssize_t(sizeof area_error)) _exit(4);
    _exit(0); // no destructors: the parent owns nothing the child made
}

double now_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Runs one probe; fills status when the filler failed the test.
void probe(const filler_descriptor* d, int32_t t, const exact_frames* exact,
           key_status& status, int timeout_seconds)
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
        probe_child(d, t, exact, fds[1]);
    }
    close(fds[1]);
    double area_error = NAN;
    bool answered = false;
    const double deadline = now_seconds() + timeout_seconds;
    for (;;) {
        const double left = deadline - now_seconds();
        if (left <= 0) break;
        pollfd p = {fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left * 1000) + 1);
        if (ready > 0) {
            answered = read(fds[0], &area_error, sizeof area_error) ==
                       ssize_t(sizeof area_error);
            break;
        }
        if (ready < 0 && errno != EINTR) break;
    }
    close(fds[0]);
    if (!answered && now_seconds() >= deadline) kill(child, SIGKILL);
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {}
    status.state = key_state::failed;
    if (WIFSIGNALED(wait_status) && !answered) {
        if (WTERMSIG(wait_status) == SIGKILL)
            std::snprintf(status.reason, sizeof status.reason,
                          "failed: no fill within %d s", timeout_seconds);
        else
            std::snprintf(status.reason, sizeof status.reason, "failed: crashed (%s)",
                          strsignal(WTERMSIG(wait_status)));
    } else if (!answered || !WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
        std::snprintf(status.reason, sizeof status.reason,
                      "failed: probe fill did not finish");
    } else if (std::fabs(area_error) > probe_area_tolerance_pct) {
        std::snprintf(status.reason, sizeof status.reason,
                      "failed: drew %+.1f%% of the exact area", area_error);
    } else {
        status.state = key_state::ok;
    }
}

} // namespace

void decide_filler_status(const report_options& options, const exact_frames* exact,
                          key_status* out, int timeout_seconds)
{
    for (int32_t f = 0; f < options.filler_count; ++f) {
        const filler_descriptor* d = options.fillers[f];
        for (int32_t t = 0; t < polygon_test_count; ++t) {
            key_status& s = out[f * polygon_test_count + t];
            s = key_status();
            if (!(d->rules & rule_bit(polygon_test_rule(t)))) {
                s.state = key_state::not_applicable;
                std::snprintf(s.reason, sizeof s.reason, "n/a: draws only %s",
                              d->rules & rule_bit(rule_non_zero) ? "non-zero"
                                                                 : "even-odd");
                continue;
            }
            if (d->probe_first) probe(d, t, exact, s, timeout_seconds);
        }
    }
}
