/*
 * Counts events around each timed fill and totals them per result and round. open picks a source
 * for each counter and reserve allocates the storage; in each round clear_slots comes first,
 * before_run and after_run enclose each fill, and take_round files the slots under their keys. The
 * counters follow the thread that called open, so the fills must run on that thread.
 * print_counter_table works from the results alone.
 */
#include "app/report/fill_counters.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/report/report_round.h"

namespace {

// Indexed by fill_counter_id, like events below: the array size does not check the order, so a new
// enumerator needs its row at the same place in both.
const fill_counter_info infos[fill_counter_count] = {
    {"cycles", "cycles"},
    {"hw_instructions", "instructions"},
    {"branch_misses", "branch miss"},
    {"cache_misses", "cache miss"},
    {"context_switches", "ctx switch"},
    {"cpu_migrations", "migrations"},
    {"page_faults", "page faults"},
};

struct perf_event
{
    uint32_t type;
    uint64_t config;
};

const perf_event events[fill_counter_count] = {
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_CPU_CYCLES},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_BRANCH_MISSES},
    {PERF_TYPE_HARDWARE, PERF_COUNT_HW_CACHE_MISSES},
    {PERF_TYPE_SOFTWARE, PERF_COUNT_SW_CONTEXT_SWITCHES},
    {PERF_TYPE_SOFTWARE, PERF_COUNT_SW_CPU_MIGRATIONS},
    {PERF_TYPE_SOFTWARE, PERF_COUNT_SW_PAGE_FAULTS},
};

// The calling thread's counter, counting kernel work too unless user_only.
int open_event(const perf_event& e, bool user_only)
{
    // Zeroing turns off the options not set below, and size tells the kernel which layout of the
    // structure it is given.
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.size = sizeof attr;
    attr.type = e.type;
    attr.config = e.config;
    attr.exclude_kernel = user_only ? 1 : 0;
    attr.exclude_hv = 1;
    // Makes each read return three 64-bit values: the count, the time enabled and the time
    // running, in the order read_all unpacks them.
    attr.read_format = PERF_FORMAT_TOTAL_TIME_ENABLED | PERF_FORMAT_TOTAL_TIME_RUNNING;
    // Process 0 and CPU -1 follow the calling thread on whichever processor it runs; the second -1
    // puts the counter in no group. A failure returns -1.
    return int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

} // namespace

const fill_counter_info& fill_counter(int32_t id)
{
    return infos[id];
}

fill_counters::fill_counters()
{
    for (int32_t i = 0; i < fill_counter_count; ++i) {
        source[i] = source_none;
        // 0 is a valid descriptor, so -1 marks a counter that is not open and keeps the destructor
        // from closing it.
        fd[i] = -1;
    }
}

fill_counters::~fill_counters()
{
    for (int32_t i = 0; i < fill_counter_count; ++i)
        if (fd[i] >= 0) close(fd[i]);
    release();
}

void fill_counters::release()
{
    delete[] slots;
    delete[] figures;
    slots = figures = nullptr;
    // Zero totals make the range checks in after_run, take_round and round_figures refuse every
    // index once the arrays are gone.
    slot_total = key_total = round_total = 0;
}

void fill_counters::open()
{
    for (int32_t i = 0; i < fill_counter_count; ++i) {
        fd[i] = open_event(events[i], false);
        // Switches and migrations happen in the kernel: counted in user mode
        // only they would read 0. Cycles, instructions, misses and page
        // faults in user mode are still the fill's own.
        if (fd[i] < 0 && i != counter_context_switches && i != counter_cpu_migrations)
            fd[i] = open_event(events[i], true);
        // rusage can stand in only for context switches and page faults. CPU migrations and the
        // hardware events stay at source_none when perf refuses them.
        if (fd[i] >= 0)
            source[i] = source_perf;
        else if (i == counter_context_switches || i == counter_page_faults)
            source[i] = source_rusage;
    }
}

bool fill_counters::hardware_available() const
{
    for (int32_t i = 0; i < first_software_counter; ++i)
        if (available(i)) return true;
    return false;
}

// Drops earlier figures, then allocates both arrays or keeps neither. The rounds of one key lie
// side by side in figures, which lets round_figures return a plain pointer to them.
bool fill_counters::reserve(int32_t slot_count, int32_t keys, int32_t rounds)
{
    release();
    slots = new (std::nothrow) fill_counter_figures[size_t(slot_count)];
    figures = new (std::nothrow) fill_counter_figures[size_t(keys) * size_t(rounds)];
    if (!slots || !figures) {
        release();
        return false;
    }
    slot_total = slot_count;
    key_total = keys;
    round_total = rounds;
    return true;
}

void fill_counters::clear_slots()
{
    // after_run adds to its slot, so without this the fills of one round would be counted again in
    // the next.
    for (int32_t s = 0; s < slot_total; ++s) slots[s] = fill_counter_figures();
}

void fill_counters::read_all(reading& out) const
{
    bool rusage_read = false;
    rusage usage = {};
    for (int32_t i = 0; i < fill_counter_count; ++i) {
        out.value[i] = out.enabled[i] = out.running[i] = 0.0;
        if (source[i] == source_perf) {
            uint64_t v[3];
            if (read(fd[i], v, sizeof v) == ssize_t(sizeof v)) {
                out.value[i] = double(v[0]);
                out.enabled[i] = double(v[1]);
                out.running[i] = double(v[2]);
            }
        } else if (source[i] == source_rusage) {
            // Both rusage counters share one snapshot, so a successful call is not repeated within
            // a reading.
            if (!rusage_read) rusage_read = getrusage(RUSAGE_THREAD, &usage) == 0;
            out.value[i] = i == counter_context_switches
                               ? double(usage.ru_nvcsw + usage.ru_nivcsw)
                               : double(usage.ru_minflt + usage.ru_majflt);
            out.enabled[i] = out.running[i] = 1.0; // never multiplexed
        }
    }
}

void fill_counters::before_run()
{
    read_all(start);
}

void fill_counters::after_run(int32_t slot)
{
    reading end;
    // Read before any bookkeeping, so that work stays outside the measured span. A slot out of
    // range is then dropped without being recorded.
    read_all(end);
    if (slot < 0 || slot >= slot_total) return;
    fill_counter_figures& f = slots[slot];
    f.fills += 1;
    bool switched = false;
    for (int32_t i = 0; i < fill_counter_count; ++i) {
        if (source[i] == source_none) continue;
        const double running = end.running[i] - start.running[i];
        // A counter the kernel kept off the processor for the whole fill
        // (too many to count at once) did not count it.
        if (source[i] == source_perf && running <= 0.0) continue;
        double events = end.value[i] - start.value[i];
        // Scales the count up to the whole fill when the counter shared the hardware: 1000 events
        // in 5 ms running out of 10 ms enabled become 2000, an estimate.
        if (source[i] == source_perf) events *= (end.enabled[i] - start.enabled[i]) / running;
        f.known[i] += 1;
        f.total[i] += events;
        if ((i == counter_context_switches || i == counter_cpu_migrations) && events > 0)
            switched = true;
    }
    // Counted once per fill, even when it saw both a switch and a migration.
    if (switched) f.switched_fills += 1;
}

void fill_counters::take_round(int32_t round, const report_round& wired)
{
    if (round < 0 || round >= round_total) return;
    for (int32_t s = 0; s < slot_total; ++s) {
        // key_of turns a slot of this round into the key of its result; keys out of range are
        // skipped. With 5 rounds, key 2 in round 1 goes to entry 2 * 5 + 1 = 11.
        const int32_t key = wired.key_of(s);
        if (key >= 0 && key < key_total) figures[int64_t(key) * round_total + round] = slots[s];
    }
}

const fill_counter_figures* fill_counters::round_figures(int32_t key) const
{
    // The pointer leads to round_total entries that this object owns; the next reserve or the
    // destructor ends its life.
    return key >= 0 && key < key_total ? figures + int64_t(key) * round_total : nullptr;
}

void print_counter_table(FILE* out, const benchmark_result* results, int32_t count)
{
    int width = 4; // "test"
    bool hardware_available = false;
    for (int32_t i = 0; i < count; ++i) {
        const int n = int(std::strlen(results[i].name));
        if (n > width) width = n;
        // Whether hardware counters worked is judged from the figures: one counted fill in one
        // round is enough. The null test in the loop condition passes over results without
        // counters.
        for (int32_t k = 0; results[i].counters && k < results[i].round_count; ++k)
            for (int32_t c = 0; c < first_software_counter; ++c)
                if (results[i].counters[k].known[c] > 0) hardware_available = true;
    }
    if (!hardware_available) std::fputs("hardware counters: not available on this machine\n", out);
    std::fputs("event counters per fill, around each timed region; switched = fills\n"
               "that saw a context switch or CPU migration\n",
               out);
    const int32_t first = hardware_available ? 0 : first_software_counter;
    std::fprintf(out, "%-*s", width, "test");
    for (int32_t c = first; c < fill_counter_count; ++c)
        std::fprintf(out, " %13s", fill_counter(c).heading);
    std::fprintf(out, " %9s\n", "switched");
    fill_counter_figures all;
    for (int32_t i = 0; i < count; ++i) {
        const benchmark_result& r = results[i];
        if (r.note || !r.counters) {
            std::fprintf(out, "%-*s %s\n", width, r.name, r.note ? r.note : "-");
            continue;
        }
        fill_counter_figures f;
        // Sums the rounds before dividing, so each fill weighs the same: 10 events in 1 fill and
        // 10 in 4 give 20 / 5 = 4, not the 6.25 that averaging the two rounds would give.
        for (int32_t k = 0; k < r.round_count; ++k) f.add(r.counters[k]);
        all.add(f);
        std::fprintf(out, "%-*s", width, r.name);
        for (int32_t c = first; c < fill_counter_count; ++c) {
            // Negative means no fill was counted and prints as a dash, apart from a real 0. Values
            // below 1000 keep three decimals, so a rare event such as 0.004 per fill still shows.
            const double v = f.per_fill(c);
            if (v < 0)
                std::fprintf(out, " %13s", "-");
            else if (v >= 1000)
                std::fprintf(out, " %13.0f", v);
            else
                std::fprintf(out, " %13.3f", v);
        }
        std::fprintf(out, " %9lld\n", (long long)f.switched_fills);
    }
    // Totals, not means: a handful of switches is what a reader weighs.
    std::fprintf(out, "timed regions saw ");
    // known, not total, decides: a counter that worked and saw nothing reports 0.
    if (all.known[counter_context_switches] > 0)
        std::fprintf(out, "%.0f context switches", all.total[counter_context_switches]);
    else
        std::fputs("context switches not available", out);
    if (all.known[counter_cpu_migrations] > 0)
        std::fprintf(out, " and %.0f CPU migrations", all.total[counter_cpu_migrations]);
    else
        std::fputs(", CPU migrations not available", out);
    std::fprintf(out, ", in %lld of %lld fills\n", (long long)all.switched_fills,
                 (long long)all.fills);
}
