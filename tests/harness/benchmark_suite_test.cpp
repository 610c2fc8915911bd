/*
 * Checks how benchmark_suite walks its slots, each a pair of filler and test, and what a run_step
 * draws, measures and counts. suite_fixture builds a suite from recording fakes, hands it the
 * objects and clears the log, so a test sees only the events its own steps cause. Fills, flushes,
 * deletions and, on request, clock readings go into one event_log, which the tests compare as an
 * ordered list of strings. Settings such as iteration_limit, counter and scale are put on the
 * suite before its first run_step.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "recording_fakes.h"

namespace {

// The terminator is copied too, hence size() + 1 in both places. The fixture passes these names to
// setup in arrays from new[] and does not free them itself.
char* heap_copy(const std::string& s)
{
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// A fake clock: each run takes run_ticks of wall time and run_cpu_ns of
// CPU time; the rate is settable. With a log, every reading is logged.
struct fake_counter : tick_counter
{
    // A start other than zero keeps a single reading apart from a difference of two: with
    // run_ticks = 1900 a pair reads 1000 and 2900, and only the difference is 1900.
    int64_t now = 1000;
    int64_t run_ticks = 0;
    int64_t rate = 1000000000;
    int64_t cpu_now = 7;
    int64_t run_cpu_ns = 0;
    event_log* log = nullptr;
    bool inside = false;     // between the two wall readings of one run
    bool cpu_inside = false; // between the two CPU readings of one run
    // Relies on calls in pairs: the first opens a run, the second closes it and moves the clock.
    // One extra reading would swap the two roles for the runs that follow.
    int64_t ticks() override
    {
        if (log) log->add("wall");
        inside = !inside;
        if (!inside) now += run_ticks; // the run happened between the readings
        return now;
    }
    int64_t ticks_per_second() override { return rate; }
    int64_t thread_cpu_ns() override
    {
        if (log) log->add("cpu");
        cpu_inside = !cpu_inside;
        if (!cpu_inside) cpu_now += run_cpu_ns;
        return cpu_now;
    }
};

// A suite of `tests` one-shape tests and `fillers` fake fillers, all recording
// into one log. Test t's shape has path id t.
struct suite_fixture
{
    // Declared before suite so that it is destroyed after it: the fakes report their deletion to
    // this log while the suite is being destroyed.
    event_log log;
    // Borrowed pointers to fillers that the suite deletes; they dangle once suite is reset.
    std::vector<fake_filler*> filler_ptrs;
    std::unique_ptr<benchmark_suite> suite{new benchmark_suite};
    fake_target target;

    suite_fixture(int tests, int fillers)
    {
        // One builder serves all the tests, so its path and paint ids go on counting from one test
        // to the next, and test 1 shows up in the log as p1 c1.
        fake_builder builder(log);
        // new[] with a count of 0 is valid and yields a non-null pointer, so suites without tests
        // or fillers take the same path.
        auto** t = new test_case*[tests];
        auto** tn = new char*[tests];
        polygon_f poly{nullptr, nullptr, 0};
        const polygon_f* polys[] = {&poly};
        const argb_color colors[] = {0xff000000u};
        const fill_rule rules[] = {rule_non_zero};
        for (int i = 0; i < tests; ++i) {
            t[i] = build_test_case(builder, polys, colors, rules, 1);
            tn[i] = heap_copy("test " + std::to_string(i));
        }
        auto** f = new filler*[fillers];
        auto** fn = new char*[fillers];
        for (int i = 0; i < fillers; ++i) {
            filler_ptrs.push_back(new fake_filler(log, i));
            f[i] = filler_ptrs.back();
            fn[i] = heap_copy("filler " + std::to_string(i));
        }
        EXPECT_TRUE(suite->setup(t, tn, tests, f, fn, fillers));
        // Building the shapes logged events of its own; left in, they would precede the fills that
        // the tests expect.
        log.events.clear();
        target.log = &log;
    }
};

TEST(benchmark_suite, construction_values)
{
    benchmark_suite s;
    // -1 stands for the position before slot 0; the first step moves on to 0.
    EXPECT_EQ(s.current, -1);
    EXPECT_EQ(s.iteration_limit, 1000);
    EXPECT_EQ(s.scale, 1.0f);
    EXPECT_EQ(s.slot_count(), 0);
    EXPECT_EQ(s.started_count(), 0);
}

TEST(benchmark_suite, first_step_starts_slot_zero_and_runs_it_once)
{
    suite_fixture fx(2, 1);
    EXPECT_EQ(fx.suite->started_count(), 0);
    fx.suite->run_step(fx.target);
    EXPECT_EQ(fx.suite->current, 0);
    EXPECT_EQ(fx.suite->started_count(), 1);
    EXPECT_EQ(fx.suite->run_counts[0], 1);
    // Reads as filler 0, path 0, paint 0, rule 1, the last being the fixture's rule_non_zero. The
    // flush is part of the run.
    EXPECT_EQ(fx.log.events, (std::vector<std::string>{"fill f0 p0 c0 r1", "flush"}));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(fx.suite->test_scales[i], 1.0f);
}

// With a limit of 200 and two slots, steps 1 to 201 run slot 0, steps 202 to 402 run slot 1, step
// 403 finishes, and the steps after it only flush.
TEST(benchmark_suite, every_slot_gets_limit_plus_one_runs_then_only_flushes)
{
    suite_fixture fx(2, 1);
    fx.suite->iteration_limit = 200;
    for (int step = 1; step <= 201; ++step) fx.suite->run_step(fx.target);
    EXPECT_EQ(fx.suite->current, 0);
    EXPECT_EQ(fx.suite->run_counts[0], 201);

    // The step that leaves slot 0 also runs slot 1's first iteration.
    fx.log.events.clear();
    fx.suite->run_step(fx.target);
    EXPECT_EQ(fx.suite->current, 1);
    EXPECT_EQ(fx.suite->run_counts[1], 1);
    EXPECT_EQ(fx.suite->started_count(), 2);
    EXPECT_EQ(fx.log.events, (std::vector<std::string>{"fill f0 p1 c1 r1", "flush"}));

    for (int step = 0; step < 200; ++step) fx.suite->run_step(fx.target);
    EXPECT_EQ(fx.suite->run_counts[1], 201);
    EXPECT_EQ(fx.suite->run_counts[0], 201);

    // The finishing step does nothing at all.
    fx.log.events.clear();
    fx.suite->run_step(fx.target);
    EXPECT_EQ(fx.suite->current, 2);
    EXPECT_TRUE(fx.suite->finished());
    // While a slot was running, started_count was current + 1. Here current is 2, past the last
    // slot, and the count stays at the number of slots.
    EXPECT_EQ(fx.suite->started_count(), 2);
    EXPECT_TRUE(fx.log.events.empty());

    // Every later step only flushes, once.
    for (int step = 0; step < 3; ++step) fx.suite->run_step(fx.target);
    EXPECT_EQ(fx.log.events, (std::vector<std::string>(3, "flush")));
    EXPECT_EQ(fx.suite->run_counts[0], 201);
    EXPECT_EQ(fx.suite->run_counts[1], 201);
}

// Tests vary fastest: slot = filler x tests + test. With 3 tests, slot 4 belongs to filler 4 / 3 =
// 1 and test 4 % 3 = 1.
TEST(benchmark_suite, slots_map_to_filler_then_test)
{
    suite_fixture fx(3, 2);
    fx.suite->iteration_limit = 0; // limit + 1 = one run per slot
    fx.suite->set_test_scale(1, 0.25f);
    fx.suite->scale = 4.0f;
    std::vector<std::string> fills;
    while (!fx.suite->finished()) {
        fx.log.events.clear();
        fx.suite->run_step(fx.target);
        // The seventh step finishes the suite and logs nothing, and front() of an empty vector is
        // undefined.
        if (!fx.log.events.empty()) fills.push_back(fx.log.events.front());
    }
    const std::vector<std::string> want = {"fill f0 p0 c0 r1", "fill f0 p1 c1 r1",
                                           "fill f0 p2 c2 r1", "fill f1 p0 c0 r1",
                                           "fill f1 p1 c1 r1", "fill f1 p2 c2 r1"};
    EXPECT_EQ(fills, want);
    EXPECT_EQ(fx.suite->slot_count(), 6);
    EXPECT_STREQ(fx.suite->slot_filler_name(4), "filler 1");
    EXPECT_STREQ(fx.suite->slot_test_name(4), "test 1");
    // Slot 4 (filler 1, test 1) is scaled by test_scales[1] * scale = 1.
    ASSERT_EQ(fx.filler_ptrs[1]->matrices.size(), 3u);
    EXPECT_FLOAT_EQ(fx.filler_ptrs[1]->matrices[1].sx, 1.0f);
    // With one run per slot, the index into matrices is the test number. Test 0 keeps its own
    // scale of 1, so 1 x 4 = 4.
    EXPECT_FLOAT_EQ(fx.filler_ptrs[1]->matrices[0].sx, 4.0f);
}

TEST(benchmark_suite, no_tests_or_no_fillers_finish_at_once)
{
    const int shapes[][2] = {{0, 1}, {2, 0}, {0, 0}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(std::to_string(s[0]) + " tests x " + std::to_string(s[1]) +
                     " fillers");
        suite_fixture fx(s[0], s[1]);
        // With no slots the first step is already the finishing one: current goes from -1 to 0,
        // which equals the slot count, and nothing is drawn or flushed.
        fx.suite->run_step(fx.target);
        EXPECT_EQ(fx.suite->current, 0);
        EXPECT_TRUE(fx.log.events.empty());
        EXPECT_EQ(fx.suite->started_count(), 0);
        fx.suite->run_step(fx.target);
        fx.suite->run_step(fx.target);
        EXPECT_EQ(fx.log.events, (std::vector<std::string>(2, "flush")));
    }
}

TEST(benchmark_suite, matrices_of_the_first_runs)
{
    struct row
    {
        const char* name;
        float test_scale, scale;
        int run;
        matrix_f want;
    };
    // Second run: angle 0.001 about (110, 110), offset (5.09, 5).
    const float a = 0.001f;
    const double c = float(std::cos(double(a))), s = float(std::sin(double(a)));
    matrix_f second;
    second.sx = float(c);
    second.shy = float(s);
    second.shx = float(-s);
    second.sy = float(c);
    // Moving the pivot to the origin, rotating and moving back gives -110c + 110s + 110. With c =
    // 0.9999995, s = 0.001 and the offset 5.09, tx is about 5.2001; ty comes to about 4.8901.
    second.tx = float(-110 * c + 110 * s + 110 + double(5.0f + 0.09f));
    second.ty = float(-110 * s - 110 * c + 110 + 5);
    matrix_f first1;
    first1.tx = 5;
    first1.ty = 5;
    matrix_f first2;
    first2.sx = 2;
    first2.sy = 2;
    first2.tx = 10;
    first2.ty = 10;
    const row rows[] = {
        {"first run, s = 0.5 x 2", 0.5f, 2.0f, 0, first1},
        {"first run, s = 2: the offset is scaled too", 1.0f, 2.0f, 0, first2},
        {"second run, s = 1", 0.5f, 2.0f, 1, second},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        suite_fixture fx(1, 1);
        fx.suite->pivot_x = fx.suite->pivot_y = 110.0f;
        fx.suite->drift_x = 0.09f;
        fx.suite->spin = 0.001f;
        fx.suite->set_test_scale(0, r.test_scale);
        fx.suite->scale = r.scale;
        // Takes run + 1 steps, since run counts from 0; the default limit of 1000 keeps them all
        // in slot 0.
        for (int i = 0; i <= r.run; ++i) fx.suite->run_step(fx.target);
        const matrix_f& m = fx.filler_ptrs[0]->matrices.at(r.run);
        EXPECT_NEAR(m.sx, r.want.sx, 1e-6);
        EXPECT_NEAR(m.shy, r.want.shy, 1e-6);
        EXPECT_NEAR(m.shx, r.want.shx, 1e-6);
        EXPECT_NEAR(m.sy, r.want.sy, 1e-6);
        // The translation is what remains after terms near 110 cancel. Neighbouring floats there
        // are about 7.6e-6 apart, so the 1e-6 used for the coefficients would be too tight.
        EXPECT_NEAR(m.tx, r.want.tx, 1e-4);
        EXPECT_NEAR(m.ty, r.want.ty, 1e-4);
    }
}

TEST(benchmark_suite, animation_restarts_with_every_slot)
{
    suite_fixture fx(2, 1);
    fx.suite->iteration_limit = 3;
    fx.suite->drift_x = 0.5f;
    fx.suite->spin = 0.25f;
    for (int i = 0; i < 5; ++i) fx.suite->run_step(fx.target); // 4 runs + slot 1's first
    const auto& seen = fx.filler_ptrs[0]->matrices;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_FLOAT_EQ(seen[4].tx, seen[0].tx);
    EXPECT_FLOAT_EQ(seen[4].shy, 0.0f);
    // The fourth run has drifted by 3 x 0.5, which shows that the animation did move; without
    // this, the equality above would also hold for a suite that never animates.
    EXPECT_NE(seen[3].tx, seen[0].tx);
}

TEST(benchmark_suite, set_test_scale_ignores_indices_out_of_range)
{
    suite_fixture fx(2, 1);
    // 2 is the first index past the end for two tests.
    for (int index : {-1, 2, 100}) fx.suite->set_test_scale(index, 9.0f);
    EXPECT_EQ(fx.suite->test_scales[0], 1.0f);
    EXPECT_EQ(fx.suite->test_scales[1], 1.0f);
    fx.suite->set_test_scale(1, 0.5f);
    EXPECT_EQ(fx.suite->test_scales[1], 0.5f);
}

TEST(benchmark_suite, elapsed_time_truncates_to_whole_microseconds)
{
    struct row
    {
        const char* name;
        int64_t run_ticks, rate;
        int32_t want_us;
    };
    const row rows[] = {
        {"1.9 us adds 1", 1900, 1000000000, 1},
        {"0.4 us adds 0", 400, 1000000000, 0},
        {"2.5 ms at a 10 MHz clock", 25000, 10000000, 2500},
        {"a clock without a rate adds 0", 1900, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        suite_fixture fx(1, 1);
        fake_counter clock;
        clock.run_ticks = r.run_ticks;
        clock.rate = r.rate;
        // The clock lives on the stack, so the suite may only borrow it and must not delete it.
        fx.suite->counter = &clock;
        fx.suite->run_step(fx.target);
        EXPECT_EQ(fx.suite->run_counts[0], 1);
        EXPECT_EQ(fx.suite->elapsed_us[0], r.want_us);
        fx.suite->run_step(fx.target);
        EXPECT_EQ(fx.suite->run_counts[0], 2);
        // Each run is truncated before it is added: two runs of 1.9 us give 1 + 1 = 2, where
        // truncating the sum of 3.8 would give 3.
        EXPECT_EQ(fx.suite->elapsed_us[0], 2 * r.want_us);
    }
}

TEST(benchmark_suite, observer_sees_every_run_with_its_raw_ticks_and_cpu_time)
{
    struct recorder : run_observer
    {
        std::vector<std::array<int64_t, 4>> runs;
        void on_run(int32_t slot, int64_t ticks, int64_t rate, int64_t cpu_ns) override
        {
            runs.push_back({slot, ticks, rate, cpu_ns});
        }
    } rec;
    suite_fixture fx(2, 1);
    fx.suite->iteration_limit = 1;
    fake_counter clock;
    clock.run_ticks = 1900;
    clock.run_cpu_ns = 1700;
    fx.suite->counter = &clock;
    fx.suite->observer = &rec;
    for (int i = 0; i < 6; ++i) fx.suite->run_step(fx.target); // 4 runs, finish, flush
    const std::vector<std::array<int64_t, 4>> want = {{0, 1900, 1000000000, 1700},
                                                      {0, 1900, 1000000000, 1700},
                                                      {1, 1900, 1000000000, 1700},
                                                      {1, 1900, 1000000000, 1700}};
    EXPECT_EQ(rec.runs, want);
    // Two runs of 1900 ticks add 1 us each, while the observer received the untruncated ticks.
    EXPECT_EQ(fx.suite->elapsed_us[1], 2); // the sums are unchanged by it
}

TEST(benchmark_suite, cpu_readings_enclose_the_wall_readings_which_enclose_the_fill)
{
    suite_fixture fx(1, 1);
    fake_counter clock;
    // Clock, filler and target share one log, which is what makes their relative order visible.
    // The flush must fall between the wall readings, so that work a target puts off until then is
    // timed too.
    clock.log = &fx.log;
    fx.suite->counter = &clock;
    fx.suite->run_step(fx.target);
    EXPECT_EQ(fx.log.events, (std::vector<std::string>{"cpu", "wall", "fill f0 p0 c0 r1",
                                                       "flush", "wall", "cpu"}));
}

TEST(benchmark_suite, elapsed_sum_wraps_as_32_bit)
{
    suite_fixture fx(1, 1);
    fake_counter clock;
    // At 1000 ticks per microsecond this is 3e9 us, above the int32_t maximum of 2147483647. The
    // stored sum becomes 3000000000 - 4294967296 = -1294967296.
    clock.run_ticks = 3000000000LL * 1000; // 3e9 us per run
    fx.suite->counter = &clock;
    fx.suite->run_step(fx.target);
    EXPECT_EQ(fx.suite->elapsed_us[0], int32_t(uint32_t(3000000000u)));
}

TEST(benchmark_suite, queries_of_unstarted_slots_yield_zero)
{
    suite_fixture fx(3, 1);
    fx.suite->run_step(fx.target);
    // One step has started slot 0 only; slots 1 and 2 exist but have not run.
    EXPECT_EQ(fx.suite->slot_run_count(0), 1);
    EXPECT_EQ(fx.suite->slot_run_count(1), 0);
    EXPECT_EQ(fx.suite->slot_elapsed_us(2), 0);
}

TEST(benchmark_suite, destructor_releases_everything_once_tests_first)
{
    suite_fixture fx(3, 2);
    // Destroys the suite while the log is still alive to be read; the fixture's own destructor
    // then finds a null pointer.
    fx.suite.reset();
    for (int t = 0; t < 3; ++t) {
        // Each test is shared by both fillers, so releasing it once per slot would count 2 here,
        // and a leak would count 0.
        EXPECT_EQ(fx.log.deletions["path " + std::to_string(t)], 1);
        EXPECT_EQ(fx.log.deletions["paint " + std::to_string(t)], 1);
    }
    for (int f = 0; f < 2; ++f)
        EXPECT_EQ(fx.log.deletions["filler " + std::to_string(f)], 1);
    // Handles a filler made go before the filler itself.
    std::vector<std::string> want = {"~path 0", "~paint 0", "~path 1",   "~paint 1",
                                     "~path 2", "~paint 2", "~filler 0", "~filler 1"};
    EXPECT_EQ(fx.log.events, want);
}

} // namespace
