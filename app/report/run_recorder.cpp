/*
 * Keeps wall and CPU durations in two parallel arrays, one block of room entries per slot, with a
 * count per slot that is also the index of its next free entry. reserve sizes the blocks, on_run
 * appends to them, and clear resets only the counts, so stale durations stay in memory until
 * overwritten.
 */
#include "app/report/run_recorder.h"

#include <cstddef>
#include <new>

run_recorder::~run_recorder()
{
    release();
}

void run_recorder::release()
{
    delete[] durations;
    delete[] cpu_durations;
    delete[] counts;
    durations = nullptr;
    cpu_durations = nullptr;
    counts = nullptr;
    slots = 0;
    room = 0;
    runs_seen = 0;
    latest_slot = -1;
}

bool run_recorder::reserve(int32_t slot_count, int32_t runs_per_slot)
{
    release();
    // An empty request succeeds with nothing held; on_run then only counts runs.
    if (slot_count <= 0 || runs_per_slot <= 0) return true;
    const int64_t n = int64_t(slot_count) * runs_per_slot;
    durations = new (std::nothrow) double[std::size_t(n)];
    cpu_durations = new (std::nothrow) double[std::size_t(n)];
    counts = new (std::nothrow) int32_t[std::size_t(slot_count)];
    // Some of the three may have succeeded; release frees those, and delete[] ignores the null
    // ones.
    if (!durations || !cpu_durations || !counts) {
        release();
        return false;
    }
    for (int32_t s = 0; s < slot_count; ++s) counts[s] = 0;
    slots = slot_count;
    room = runs_per_slot;
    return true;
}

void run_recorder::clear()
{
    for (int32_t s = 0; s < slots; ++s) counts[s] = 0;
    runs_seen = 0;
    latest_slot = -1;
}

void run_recorder::on_run(int32_t slot, int64_t ticks, int64_t ticks_per_second,
                          int64_t cpu_ns)
{
    ++runs_seen;
    latest_slot = slot;
    // The slot's range is tested before counts is indexed with it.
    if (slot < 0 || slot >= slots || counts[slot] >= room) return;
    const double ms =
        ticks_per_second != 0 ? double(ticks) * 1000.0 / double(ticks_per_second) : 0.0;
    // With room 10, the fourth run of slot 2 lands at 2 * 10 + 3 = 23.
    durations[int64_t(slot) * room + counts[slot]] = ms;
    cpu_durations[int64_t(slot) * room + counts[slot]] = double(cpu_ns) / 1e6;
    counts[slot] += 1;
}

int32_t run_recorder::run_count(int32_t slot) const
{
    return slot >= 0 && slot < slots ? counts[slot] : 0;
}

double* run_recorder::durations_ms(int32_t slot)
{
    return slot >= 0 && slot < slots ? durations + int64_t(slot) * room : nullptr;
}

double* run_recorder::cpu_durations_ms(int32_t slot)
{
    return slot >= 0 && slot < slots ? cpu_durations + int64_t(slot) * room : nullptr;
}
