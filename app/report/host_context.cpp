/*
 * Collects facts about the machine and build that a report can print beside its timings.
 * read_host_context fills the caller's struct through small readers of sysfs, /proc and libc
 * calls. The readers tolerate absent files, so a system without them yields fewer facts rather
 * than an error.
 */
#include "app/report/host_context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

namespace {

// Reads the first line of a small text file, without its newline.
bool read_line(const char* path, char* line, int size)
{
    // Lines longer than size - 1 characters are cut off. An empty file counts as a failure, like a
    // missing one.
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    const bool ok = std::fgets(line, size, f) != nullptr;
    std::fclose(f);
    if (ok) line[std::strcspn(line, "\n")] = '\0';
    return ok;
}

// "48K" or "2048K" or "1M" (sysfs cache sizes) to bytes.
int64_t parse_size(const char* text)
{
    // "48K" stops at the K and gives 48 * 1024 = 49152; text without leading digits gives 0.
    char* end = nullptr;
    int64_t n = std::strtoll(text, &end, 10);
    if (*end == 'K')
        n *= 1024;
    else if (*end == 'M')
        n *= 1024 * 1024;
    return n;
}

// Counts the set bits of a sysfs CPU mask ("00000003" or "3,00000000").
int32_t count_mask_bits(const char* mask)
{
    // Characters that are not hex digits, such as the comma between groups, are skipped:
    // "3,00000000" has 2 bits set, so two CPUs share the cache.
    int32_t n = 0;
    for (const char* p = mask; *p; ++p) {
        int v;
        if (*p >= '0' && *p <= '9')
            v = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            v = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            v = *p - 'A' + 10;
        else
            continue;
        n += __builtin_popcount(unsigned(v));
    }
    return n;
}

// Walks index0, index1 and so on until a type file cannot be read or the array is full. A missing
// level, size or map leaves that field as it was, and the cache still counts.
void read_caches(host_context& c)
{
    for (int i = 0; c.cache_count < host_context::max_caches; ++i) {
        char dir[96], path[128], line[256];
        std::snprintf(dir, sizeof dir, "/sys/devices/system/cpu/cpu0/cache/index%d", i);
        std::snprintf(path, sizeof path, "%s/type", dir);
        if (!read_line(path, line, sizeof line)) return;
        cache_info& info = c.caches[c.cache_count];
        std::snprintf(info.type, sizeof info.type, "%.15s", line);
        std::snprintf(path, sizeof path, "%s/level", dir);
        if (read_line(path, line, sizeof line)) info.level = std::atoi(line);
        std::snprintf(path, sizeof path, "%s/size", dir);
        if (read_line(path, line, sizeof line)) info.size = parse_size(line);
        std::snprintf(path, sizeof path, "%s/shared_cpu_map", dir);
        if (read_line(path, line, sizeof line)) info.num_sharing = count_mask_bits(line);
        ++c.cache_count;
    }
}

// Takes the first "cpu MHz" line, so one processor stands for all, at its speed when read. Rounds
// to nearest: 2893.6 becomes 2894. Gives 0 when the file or the line is missing.
int64_t read_mhz()
{
    FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (!f) return 0;
    char line[256];
    double mhz = 0.0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "cpu MHz", 7) == 0) {
            const char* colon = std::strchr(line, ':');
            if (colon) mhz = std::atof(colon + 1);
            break;
        }
    }
    std::fclose(f);
    return int64_t(mhz + 0.5);
}

void read_date(char* out, int size)
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char zone[8];
    // From "+0100" the final format takes three characters, "+01", then two from offset 3, "00".
    std::strftime(zone, sizeof zone, "%z", &local); // "+0100"
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    // ISO 8601 writes the offset with a colon: "+01:00".
    std::snprintf(out, size, "%s%.3s:%.2s", stamp, zone, zone + 3);
}

} // namespace

void read_host_context(host_context& c, const char* executable)
{
    read_date(c.date, sizeof c.date);
    if (gethostname(c.host_name, sizeof c.host_name - 1) != 0) c.host_name[0] = '\0';
    c.executable = executable ? executable : "";
    c.num_cpus = int32_t(sysconf(_SC_NPROCESSORS_ONLN));
    c.mhz_per_cpu = read_mhz();
    char governor[64];
    // Judged by cpu0 alone. An unreadable governor file reports scaling as off, so false can also
    // mean unknown.
    c.cpu_scaling_enabled =
        read_line("/sys/devices/system/cpu/cpu0/cpufreq/scaling_governor", governor,
                  sizeof governor) &&
        std::strcmp(governor, "performance") != 0;
    read_caches(c);
    // getloadavg returns how many averages it obtained; fewer than three marks them all unknown.
    c.load_avg_known = getloadavg(c.load_avg, 3) == 3;
#ifdef NDEBUG
    c.library_build_type = "release";
#else
    c.library_build_type = "debug";
#endif
}
