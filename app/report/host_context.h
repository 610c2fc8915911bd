// Facts about the machine and the run that go into the JSON "context",
// read the way benchmark tooling reads them on Linux (/proc, /sys,
// getloadavg). What cannot be read is left at its zero value.
#ifndef APP_REPORT_HOST_CONTEXT_H
#define APP_REPORT_HOST_CONTEXT_H

#include <cstdint>

struct cache_info
{
    char type[16] = {}; // "Data", "Instruction", "Unified"
    int32_t level = 0;
    int64_t size = 0;        // [bytes]
    int32_t num_sharing = 0; // logical CPUs sharing this cache
};

struct host_context
{
    char date[40] = {}; // local time, ISO 8601 with UTC offset
    char host_name[256] = {};
    const char* executable = ""; // as invoked (argv[0]); not owned
    int32_t num_cpus = 0;
    int64_t mhz_per_cpu = 0;
    bool cpu_scaling_enabled = false;
    static constexpr int max_caches = 8;
    cache_info caches[max_caches];
    int32_t cache_count = 0;
    double load_avg[3] = {};
    bool load_avg_known = false;
    const char* library_build_type = ""; // "release" or "debug"
};

void read_host_context(host_context& context, const char* executable);

#endif
