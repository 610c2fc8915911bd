/*
 * Checks the figures collected about fills from three sides: reading an instruction count out of a
 * callgrind profile, measuring one real fill with the counters, and printing pooled figures as a
 * table. The profile and table tests work on memory streams with made-up numbers, so their results
 * are exact. The counter test depends on what the machine allows, so it sets lower bounds and
 * checks them only for counters that are available.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "app/report/fill_counters.h"
#include "app/report/instruction_count.h"
#include "app/report/report_round.h"

namespace {

// The head of a callgrind profile as valgrind 3.19 writes it.
std::string profile(const char* trigger, const char* events, const char* summary)
{
    // The trigger and event names are set into their header lines, while summary is a whole line
    // of its own; passing an empty one yields a profile without a count.
    return std::string("# callgrind format\nversion: 1\ncreator: callgrind-3.19.0\n"
                       "pid: 4166\ncmd:  agg_perf_report\npart: 1\n\n\n"
                       "desc: I1 cache: \ndesc: Timerange: Basic block 0 - 2716460\n") +
           "desc: Trigger: " + trigger + "\n\npositions: line\nevents: " + events +
           "\n" + summary + "\n\nfl=(1) x.cpp\nfn=(1) main\n16 3\n";
}

struct profile_case
{
    // The three numbers are compared only when counted is true, so rejected rows leave them at 0.
    const char* what;
    std::string text;
    bool counted;
    int32_t key = 0, runs = 0;
    int64_t instructions = 0;
};

TEST(read_counted_profile, takes_marked_profiles_of_instructions_only)
{
    // The key and run count are carried in the trigger text itself: this mark must read back as
    // key 7 and 11 runs.
    const char* mark = "Client Request: agg_perf_report key 7 runs 11";
    const profile_case cases[] = {
        {"a key's profile", profile(mark, "Ir", "summary: 3241408"), true, 7, 11, 3241408},
        {"totals without a summary", profile(mark, "Ir", "totals: 99"), true, 7, 11, 99},
        {"the profile at exit", profile("Program termination", "Ir", "summary: 0"), false},
        {"another tool's mark", profile("Client Request: mine", "Ir", "summary: 5"), false},
        {"first event not Ir", profile(mark, "Dr Ir", "summary: 5"), false},
        {"no count", profile(mark, "Ir", ""), false},
        {"no runs", profile("Client Request: agg_perf_report key 7 runs 0", "Ir",
                            "summary: 5"),
         false},
        {"not a profile", "PNG\r\n", false},
    };
    for (const profile_case& c : cases) {
        // The stream reads the string in place, so the text must outlive it. The cast only
        // satisfies fmemopen's non-const parameter; mode r does not write.
        FILE* in = fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
        ASSERT_TRUE(in);
        // Starting from -1, which no row expects, shows a value that was accepted but not stored.
        int32_t key = -1, runs = -1;
        int64_t instructions = -1;
        EXPECT_EQ(read_counted_profile(in, key, runs, instructions), c.counted) << c.what;
        if (c.counted) {
            EXPECT_EQ(key, c.key) << c.what;
            EXPECT_EQ(runs, c.runs) << c.what;
            EXPECT_EQ(instructions, c.instructions) << c.what;
        }
        std::fclose(in);
    }
}

// A "fill" that faults in pages fresh from the kernel and sleeps: whatever
// the machine allows, every counter either counts it as it must or is
// unknown, never 0.
TEST(fill_counters, count_a_fill_or_are_unknown_never_zero)
{
    const int pages = 64;
    const long page = sysconf(_SC_PAGESIZE);
    fill_counters counters;
    counters.open();
    ASSERT_TRUE(counters.reserve(2, 2, 1));
    counters.clear_slots();
    // Anonymous memory gets its pages on first touch, so mapping it out here leaves the faults to
    // the writes inside the timed region.
    void* fresh = mmap(nullptr, size_t(pages * page), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    madvise(fresh, size_t(pages * page), MADV_NOHUGEPAGE); // one fault per page
    counters.before_run();
    // One write per page is enough to fault it in; volatile keeps the compiler from dropping
    // stores that are never read.
    for (int i = 0; i < pages; ++i) static_cast<volatile char*>(fresh)[i * page] = 1;
    usleep(2000); // gives up the processor: at least one switch
    counters.after_run(1);
    munmap(fresh, size_t(pages * page));

    // Slot 1 is key 1 in a single round of one test per filler.
    const fill_counter_figures* f = nullptr;
    {
        // The suite is declared after the round and so destroyed before it; clearing round.suite
        // keeps the round from holding a dangling pointer. The figures are read after both are
        // gone.
        report_round round;
        benchmark_suite suite;
        ASSERT_TRUE(suite.setup(nullptr, nullptr, 1, nullptr, nullptr, 2));
        round.suite = &suite;
        counters.take_round(0, round);
        round.suite = nullptr;
        f = counters.round_figures(1);
    }
    ASSERT_TRUE(f);
    EXPECT_EQ(f->fills, 1);
    // One fill was recorded, so an available counter is known for exactly 1 fill and an
    // unavailable one for 0. This is how unknown is told apart from a count of zero.
    for (int32_t c = 0; c < fill_counter_count; ++c)
        EXPECT_EQ(f->known[c], counters.available(c) ? 1 : 0) << fill_counter(c).json_key;
    if (counters.available(counter_page_faults)) {
        EXPECT_GE(f->per_fill(counter_page_faults), pages);
    }
    if (counters.available(counter_context_switches)) {
        EXPECT_GE(f->per_fill(counter_context_switches), 1);
        EXPECT_EQ(f->switched_fills, 1);
    }
    if (counters.available(counter_instructions)) {
        // Each of the 64 page writes takes at least one instruction, so the count must exceed 64.
        EXPECT_GT(f->per_fill(counter_instructions), pages);
    }
    EXPECT_EQ(counters.round_figures(0)->fills, 0); // slot 0 ran nothing
}

TEST(print_counter_table, shows_unknown_counters_as_dashes_and_says_so_once)
{
    fill_counter_figures rounds[2];
    // Only switches and page faults are marked as known; the other counters stay unknown, which
    // the table must not show as 0.
    for (fill_counter_figures& r : rounds) {
        r.fills = 10;
        r.known[counter_context_switches] = 10;
        r.total[counter_context_switches] = 3;
        r.known[counter_page_faults] = 10;
        r.total[counter_page_faults] = 40;
        r.switched_fills = 2;
    }
    benchmark_result results[2];
    results[0].name = "AGG filler/QT Polygon 1 e/o fill";
    results[0].counters = rounds;
    results[0].round_count = 2;
    results[1].name = "Cairo filler/QT Polygon 1 e/o fill";
    // This result has no counters, so its row can only show the note.
    results[1].note = "n/a: sits this test out";
    char buffer[4096] = "";
    // The stream gets one byte less than the zeroed buffer, so the text stays terminated even if
    // the table fills it.
    FILE* out = fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_TRUE(out);
    print_counter_table(out, results, 2);
    // Closing flushes the stream; before that the buffer may not hold the whole table.
    std::fclose(out);
    const std::string text = buffer;
    EXPECT_EQ(text.find("hardware counters: not available on this machine\n"), 0u) << text;
    // The phrase first occurs at offset 19, right after "hardware counters: ", so searching from
    // 20 finds only a repeat.
    EXPECT_EQ(text.find("not available on this machine", 20), std::string::npos) << text;
    EXPECT_EQ(text.find("cycles"), std::string::npos) << text;
    // Pooled over both rounds: 6 switches in 20 fills, 4 of them switched;
    // migrations were never counted.
    EXPECT_NE(text.find("\nAGG filler/QT Polygon 1 e/o fill           0.300"
                        "             -         4.000         4\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("n/a: sits this test out"), std::string::npos) << text;
    EXPECT_NE(text.find("timed regions saw 6 context switches, CPU migrations not "
                        "available, in 4 of 20 fills\n"),
              std::string::npos)
        << text;
}

} // namespace
