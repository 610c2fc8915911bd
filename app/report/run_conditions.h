// The conditions a run was made under, as the page and the Markdown file
// state them: the machine as host_context reads it for the JSON, plus the
// CPU model, the kernel, the compiler and its flags, the command line and
// the version of every filler's library (fixed when the build was
// configured: the headers the fillers were compiled against).
#ifndef APP_REPORT_RUN_CONDITIONS_H
#define APP_REPORT_RUN_CONDITIONS_H

#include <cstdint>
#include <string>

#include "app/report/host_context.h"

struct library_version
{
    const char* library; // "Cairo"
    const char* version; // "1.16.0", or "not built" when its filler is not
};

struct run_conditions
{
    host_context host;
    char cpu_model[128] = {};        // "model name" of /proc/cpuinfo; empty if unknown
    char kernel[200] = {};           // "Linux 6.1.0-13-amd64 x86_64"
    const char* compiler = "";       // "GNU 12.2.0"
    const char* compiler_flags = ""; // the C++ flags of this build type
    std::string command_line;        // the arguments, quoted where a shell needs it
    const library_version* libraries = nullptr;
    int32_t library_count = 0;
};

void read_run_conditions(run_conditions& conditions, int argc, const char* const* argv);

// "L1d 48 KiB, L1i 32 KiB, L2 1.25 MiB, L3 30 MiB"; empty when none is known.
std::string cache_summary(const host_context& host);

// "AGG 2.7.0, Cairo 1.16.0, ..." in table order.
std::string library_summary(const run_conditions& conditions);

// Every condition in one line, fields separated by "; ", for the Markdown
// file (plain text: the caller escapes it for its format).
std::string conditions_line(const run_conditions& conditions);

#endif
