/*
 * Gathers what is known about the machine, kernel, build and command line into one struct, then
 * turns that struct into text. read_run_conditions has to run first; the summary functions only
 * read what it filled in, and conditions_line joins both summaries with the remaining fields. The
 * compiler, flags and library pointers refer to string literals and a static table, so they stay
 * valid for the whole run, while the command line is owned by the struct.
 */
#include "app/report/run_conditions.h"

#include <cstdio>
#include <cstring>

#include <sys/utsname.h>

namespace {

// Set by app/report/CMakeLists.txt from what configuring found; the
// fallbacks keep a build made some other way compiling.
#ifndef AGG_PERF_COMPILER
#define AGG_PERF_COMPILER "unknown compiler"
#endif
#ifndef AGG_PERF_CXX_FLAGS
#define AGG_PERF_CXX_FLAGS ""
#endif
#ifndef AGG_PERF_VERSION_AGG
#define AGG_PERF_VERSION_AGG "unknown"
#endif
#ifndef AGG_PERF_VERSION_CAIRO
#define AGG_PERF_VERSION_CAIRO "unknown"
#endif
#ifndef AGG_PERF_VERSION_QT
#define AGG_PERF_VERSION_QT "unknown"
#endif
#ifndef AGG_PERF_VERSION_FREETYPE
#define AGG_PERF_VERSION_FREETYPE "unknown"
#endif
#ifndef AGG_PERF_VERSION_LIBART
#define AGG_PERF_VERSION_LIBART "unknown"
#endif
#ifndef AGG_PERF_VERSION_STB
#define AGG_PERF_VERSION_STB "unknown"
#endif

const library_version filler_libraries[] = {
    {"AGG", AGG_PERF_VERSION_AGG},       {"Cairo", AGG_PERF_VERSION_CAIRO},
    {"Qt", AGG_PERF_VERSION_QT},         {"FreeType", AGG_PERF_VERSION_FREETYPE},
    {"libart", AGG_PERF_VERSION_LIBART}, {"stb_truetype", AGG_PERF_VERSION_STB},
};

void read_cpu_model(char* out, std::size_t size)
{
    // When the file cannot be opened, or has no such line, out keeps what it held. For a fresh
    // struct that is the empty string, which conditions_line prints as "unknown CPU".
    FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (!f) return;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        // Linux may repeat this line for each logical processor; the first match is used and ends
        // the loop. A line longer than the buffer arrives in pieces, each tested as if it were a
        // line.
        if (std::strncmp(line, "model name", 10) != 0) continue;
        const char* colon = std::strchr(line, ':');
        if (!colon) break;
        // Skips the blanks after the colon; the precision below then stops before the newline that
        // fgets keeps.
        const char* value = colon + 1 + std::strspn(colon + 1, " \t");
        std::snprintf(out, size, "%.*s", int(std::strcspn(value, "\n")), value);
        break;
    }
    std::fclose(f);
}

// One argument as a POSIX shell reads it back: bare when it holds only
// characters no shell treats specially, else in single quotes.
void append_quoted(std::string& out, const char* arg)
{
    const char* plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                        "0123456789-_./,=:+@%";
    // An empty argument takes the quoted path and becomes '', since written bare it would vanish
    // from the command line.
    if (*arg && std::strspn(arg, plain) == std::strlen(arg)) {
        out += arg;
        return;
    }
    out += '\'';
    for (const char* p = arg; *p; ++p) {
        // Nothing can be escaped inside single quotes, so the quoting is closed, an escaped quote
        // added and the quoting reopened: it's becomes 'it'\''s'.
        if (*p == '\'')
            out += "'\\''";
        else
            out += *p;
    }
    out += '\'';
}

// "48 KiB", "1.25 MiB"
std::string format_bytes(int64_t bytes)
{
    char text[32];
    // %g drops trailing zeros: 49152 bytes give "48 KiB" and 1310720 give "1.25 MiB".
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%g MiB", double(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%g KiB", double(bytes) / 1024.0);
    return text;
}

} // namespace

void read_run_conditions(run_conditions& c, int argc, const char* const* argv)
{
    read_host_context(c.host, argc > 0 ? argv[0] : "");
    read_cpu_model(c.cpu_model, sizeof c.cpu_model);
    utsname names;
    // Three parts of at most 64 characters and two spaces make 194, which fits the 200 bytes of
    // kernel.
    if (uname(&names) == 0)
        std::snprintf(c.kernel, sizeof c.kernel, "%.64s %.64s %.64s", names.sysname,
                      names.release, names.machine);
    c.compiler = AGG_PERF_COMPILER;
    c.compiler_flags = AGG_PERF_CXX_FLAGS;
    // Cleared because the loop appends; a second read into the same struct would otherwise repeat
    // the arguments.
    c.command_line.clear();
    for (int i = 0; i < argc; ++i) {
        if (i > 0) c.command_line += ' ';
        append_quoted(c.command_line, argv[i]);
    }
    c.libraries = filler_libraries;
    c.library_count = int32_t(sizeof filler_libraries / sizeof filler_libraries[0]);
}

std::string cache_summary(const host_context& host)
{
    std::string out;
    for (int32_t i = 0; i < host.cache_count; ++i) {
        const cache_info& cache = host.caches[i];
        if (!out.empty()) out += ", ";
        out += "L" + std::to_string(cache.level);
        // Any other type, such as a unified cache, gets no letter: plain "L2".
        if (std::strcmp(cache.type, "Data") == 0) out += 'd';
        if (std::strcmp(cache.type, "Instruction") == 0) out += 'i';
        out += ' ' + format_bytes(cache.size);
    }
    return out;
}

std::string library_summary(const run_conditions& c)
{
    std::string out;
    for (int32_t i = 0; i < c.library_count; ++i) {
        if (i > 0) out += ", ";
        out += std::string(c.libraries[i].library) + ' ' + c.libraries[i].version;
    }
    return out;
}

std::string conditions_line(const run_conditions& c)
{
    char cpu[256];
    std::snprintf(cpu, sizeof cpu, "%s, %d cores at %lld MHz%s",
                  c.cpu_model[0] ? c.cpu_model : "unknown CPU", int(c.host.num_cpus),
                  (long long)c.host.mhz_per_cpu,
                  c.host.cpu_scaling_enabled ? " (frequency scaling on)" : "");
    std::string line = c.host.date;
    line += "; " + c.command_line;
    line += "; ";
    line += cpu;
    const std::string caches = cache_summary(c.host);
    if (!caches.empty()) line += "; caches " + caches;
    line += "; ";
    line += c.kernel;
    line += "; ";
    line += c.compiler;
    line += ' ';
    line += c.compiler_flags;
    line += "; " + library_summary(c);
    return line;
}
