/*
 * Collects the run times of each filler and test over several rounds and reduces them to
 * statistics. reserve allocates the arrays, take_round is then called once per round in ascending
 * order, and summarize pools what was stored. Samples lie in one block of rounds * room values per
 * key, packed from the block's start. The names and round summaries handed out by layout and
 * summarize point into this object, so they last until the next reserve or its destruction.
 */
#include "app/report/round_results.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/report/round_schedule.h"
#include "app/report/sorted_median.h"

round_results::~round_results()
{
    release();
}

// Resets the pointers and counts as well as freeing, so that it can run again, from reserve or the
// destructor, without freeing anything twice.
void round_results::release()
{
    delete[] wall;
    delete[] cpu;
    delete[] means;
    delete[] scratch;
    delete[] elapsed_us;
    delete[] overlay_runs;
    delete[] filler_text;
    delete[] test_text;
    delete[] result_text;
    delete[] filler_names;
    delete[] test_names;
    wall = cpu = nullptr;
    means = nullptr;
    scratch = nullptr;
    elapsed_us = overlay_runs = nullptr;
    filler_text = test_text = result_text = nullptr;
    filler_names = test_names = nullptr;
    fillers = tests = rounds = room = 0;
}

bool round_results::reserve(int32_t filler_count, int32_t test_count, int32_t round_count,
                            int32_t runs_per_round)
{
    release();
    // Nothing to store counts as success: the object stays empty, and take_round then ignores each
    // round offered.
    if (filler_count <= 0 || test_count <= 0 || round_count <= 0 || runs_per_round <= 0)
        return true;
    const std::size_t keys = std::size_t(filler_count) * std::size_t(test_count);
    const std::size_t samples =
        keys * std::size_t(round_count) * std::size_t(runs_per_round);
    // These allocations give null instead of throwing, so they can be checked together below,
    // where one failure frees the others. The arrays with () start at zero, which the running sums
    // rely on; the samples do not need it, as just the counted ones are read.
    wall = new (std::nothrow) double[samples];
    cpu = new (std::nothrow) double[samples];
    means = new (std::nothrow) round_summary[keys * std::size_t(round_count)];
    scratch = new (std::nothrow) double[std::size_t(round_count)];
    elapsed_us = new (std::nothrow) int32_t[keys]();
    overlay_runs = new (std::nothrow) int32_t[keys]();
    filler_text = new (std::nothrow) char[std::size_t(filler_count)][128]();
    test_text = new (std::nothrow) char[std::size_t(test_count)][128]();
    result_text = new (std::nothrow) char[keys][128]();
    filler_names = new (std::nothrow) const char*[std::size_t(filler_count)];
    test_names = new (std::nothrow) const char*[std::size_t(test_count)];
    if (!wall || !cpu || !means || !scratch || !elapsed_us || !overlay_runs ||
        !filler_text || !test_text || !result_text || !filler_names || !test_names) {
        release();
        return false;
    }
    fillers = filler_count;
    tests = test_count;
    rounds = round_count;
    room = runs_per_round;
    // The name tables point at the text buffers, so names written later by take_round show up
    // without setting the pointers again.
    for (int32_t f = 0; f < fillers; ++f) filler_names[f] = filler_text[f];
    for (int32_t t = 0; t < tests; ++t) test_names[t] = test_text[t];
    return true;
}

void round_results::take_round(int32_t round, const benchmark_suite& suite,
                               run_recorder& recorder)
{
    // A round out of range, or a suite of another shape, is ignored without a word, as its keys
    // would not fit the arrays.
    if (round < 0 || round >= rounds || suite.test_count != tests ||
        suite.filler_count != fillers)
        return;
    for (int32_t s = 0; s < suite.slot_count(); ++s) {
        // A slot's position in the round need not be its key, so it is mapped first to add up the
        // same filler and test each time.
        const int32_t key = round_slot_key(fillers, tests, round, s);
        const int32_t f = key / tests, t = key % tests;
        const char* filler_name = suite.slot_filler_name(s);
        const char* test_name = suite.slot_test_name(s);
        // The names are copied, cut to 127 characters, so that they do not depend on the suite
        // afterwards.
        std::snprintf(filler_text[f], sizeof filler_text[f], "%s",
                      filler_name ? filler_name : "");
        std::snprintf(test_text[t], sizeof test_text[t], "%s",
                      test_name ? test_name : "");
        std::snprintf(result_text[key], sizeof result_text[key], "%s/%s", filler_text[f],
                      test_text[t]);

        // Each key's runs stay packed, round after round, so that all of
        // them form one array for the pooled statistics.
        round_summary* key_means = means + int64_t(key) * rounds;
        // With 3 rounds of room 10, key 2 starts at 2 * 3 * 10 = 60; if rounds 0 and 1 had 10 and
        // 7 runs, round 2 goes to 77. The counts of earlier rounds are read here, so those rounds
        // must have been taken already.
        int64_t at = int64_t(key) * rounds * room;
        for (int32_t r = 0; r < round; ++r) at += key_means[r].runs;
        int32_t runs = recorder.run_count(s);
        // Runs beyond the reserved room are dropped, or the copies could spill into the next key's
        // block.
        if (runs > room) runs = room;
        std::memcpy(wall + at, recorder.durations_ms(s),
                    sizeof(double) * std::size_t(runs));
        std::memcpy(cpu + at, recorder.cpu_durations_ms(s),
                    sizeof(double) * std::size_t(runs));
        // Sorted for the round's median, and summed in ascending order, as
        // compute_run_statistics sums, so that one round's mean equals the
        // pooled mean to the last bit.
        std::sort(wall + at, wall + at + runs);
        // Each clock is sorted by itself, so wall and cpu values at one index no longer belong to
        // the same run.
        std::sort(cpu + at, cpu + at + runs);
        round_summary& m = key_means[round];
        m = round_summary();
        m.runs = runs;
        for (int32_t i = 0; i < runs; ++i) {
            m.wall_ms += wall[at + i];
            m.cpu_ms += cpu[at + i];
        }
        // A round without runs keeps the fresh summary's values and its count of 0, by which
        // paired_ratio leaves it out.
        if (runs > 0) {
            m.wall_ms /= runs;
            m.cpu_ms /= runs;
            m.wall_median_ms = sorted_median(wall + at, runs);
            m.cpu_median_ms = sorted_median(cpu + at, runs);
        }
        // Added as unsigned, because signed overflow is undefined. Past 2,147,483,647
        // microseconds, about 35.8 minutes, the sum wraps to a negative value.
        elapsed_us[key] =
            int32_t(uint32_t(elapsed_us[key]) + uint32_t(suite.slot_elapsed_us(s)));
        overlay_runs[key] += suite.slot_run_count(s);
    }
}

// results needs room for key_count() entries. Their note and accuracy are not touched here.
void round_results::summarize(benchmark_result* results, bool cpu_clock)
{
    for (int32_t key = 0; key < key_count(); ++key) {
        const round_summary* key_means = means + int64_t(key) * rounds;
        int32_t n = 0;
        // Rounds may have fewer runs than room, so the number of pooled samples is the sum of the
        // counts, not rounds * room.
        for (int32_t r = 0; r < rounds; ++r) n += key_means[r].runs;
        double* w = wall + int64_t(key) * rounds * room;
        double* c = cpu + int64_t(key) * rounds * room;
        benchmark_result& out = results[key];
        out.name = result_text[key];
        out.wall = compute_run_statistics(w, n);
        out.cpu = compute_run_statistics(c, n);
        out.stats = cpu_clock ? out.cpu : out.wall;
        // The interval is built from one median per round, not from single runs. scratch is shared
        // by all keys and refilled for each.
        for (int32_t r = 0; r < rounds; ++r)
            scratch[r] =
                cpu_clock ? key_means[r].cpu_median_ms : key_means[r].wall_median_ms;
        out.interval = compute_median_interval(scratch, rounds, median_confidence);
        out.rounds = key_means;
        out.round_count = rounds;
        out.cpu_clock = cpu_clock;
    }
}

// Hands out the object's own name tables without copying them.
result_layout round_results::layout() const
{
    result_layout l;
    l.filler_names = filler_names;
    l.filler_count = fillers;
    l.test_names = test_names;
    l.test_count = tests;
    return l;
}
