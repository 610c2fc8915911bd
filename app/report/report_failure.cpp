/*
 * Reports a failed write, a failed fill or exhausted memory on standard error and hands back
 * exit_failure, so a caller can return the result directly.
 */
#include "app/report/report_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

const char report_program[] = "agg_perf_report";

int fail_memory()
{
    std::fprintf(stderr, "%s: out of memory\n", report_program);
    return exit_failure;
}

int fail_write(const char* what, const char* path)
{
    // errno must still be that of the failed write, so callers do nothing between.
    if (errno == ENOMEM) return fail_memory();
    std::fprintf(stderr, "%s: cannot write %s '%s': %s\n", report_program, what, path,
                 std::strerror(errno));
    return exit_failure;
}

int fail_fill(const char* filler_name, const char* test_name, const char* why)
{
    std::fprintf(stderr, "%s: %s failed in test '%s': %s\n", report_program,
                 filler_name ? filler_name : "?", test_name ? test_name : "?", why);
    return exit_failure;
}
