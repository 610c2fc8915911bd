// What the event counters saw in the timed regions of one filler and test
// in one round (--counters): totals over the fills each counter counted.
//
// A counter the machine cannot open counts no fill: known stays 0 and the
// figure is "not available", never 0.
//
// Units: events; per_fill divides by the fills that counter saw.
#ifndef APP_REPORT_FILL_COUNTER_FIGURES_H
#define APP_REPORT_FILL_COUNTER_FIGURES_H

#include <cstdint>

enum fill_counter_id
{
    counter_cycles,
    counter_instructions,
    counter_branch_misses,
    counter_cache_misses,
    counter_context_switches,
    counter_cpu_migrations,
    counter_page_faults,
    fill_counter_count
};

// The first four need a performance-monitoring unit; the rest are the
// kernel's own.
constexpr int32_t first_software_counter = counter_context_switches;

struct fill_counter_info
{
    const char* json_key; // user counter name in the JSON
    const char* heading;  // table column
};

// Indexed by fill_counter_id.
const fill_counter_info& fill_counter(int32_t id);

struct fill_counter_figures
{
    int64_t fills = 0;                          // timed fills seen
    int64_t known[fill_counter_count] = {};     // fills each counter counted
    double total[fill_counter_count] = {};      // events over those fills
    int64_t switched_fills = 0; // fills that saw a context switch or migration

    // Events per fill; negative when the counter counted no fill.
    double per_fill(int32_t id) const
    {
        return known[id] > 0 ? total[id] / double(known[id]) : -1.0;
    }

    void add(const fill_counter_figures& other)
    {
        fills += other.fills;
        switched_fills += other.switched_fills;
        for (int32_t i = 0; i < fill_counter_count; ++i) {
            known[i] += other.known[i];
            total[i] += other.total[i];
        }
    }
};

#endif
