#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include "app/report/filler_status.h"
#include "harness/bgra_render_target.h"
#include "polygons/polygon_test_set.h"

// Which tests each filler sits out: by its rules, and by a probe of every
// run's fill in a child process for fillers that ask for it.

namespace {

class plain_builder final : public shape_builder
{
public:
    void begin() override {}
    path_handle* create_path(const polygon_f&) override
    {
        return new (std::nothrow) path_handle;
    }
    paint_handle* create_paint(argb_color) override
    {
        return new (std::nothrow) paint_handle;
    }
    void end() override {}
};

enum class behaviour {
    paints_all,
    crashes,
    crashes_in_fifth_fill,
    hangs,
    draws_nothing,
    memory_runs_away
};

// Fills the whole image black, or misbehaves as told.
template <behaviour b> class fake_filler final : public filler
{
public:
    void fill(render_target& target, path_handle&, paint_handle&, fill_rule,
              const matrix_f&) override
    {
        // An abort, not a fault: AddressSanitizer turns a fault into an
        // ordinary exit, an abort stays a death by signal.
        if (b == behaviour::crashes) std::abort();
        if (b == behaviour::crashes_in_fifth_fill && ++fills == 5) std::abort();
        // Takes 64 MiB after 64 MiB, as an old library stuck in a loop might,
        // and dies on the first refusal. Only the address space counts
        // against the child's limit, so the blocks are barely touched.
        if (b == behaviour::memory_runs_away)
            for (;;) {
                volatile char* p = static_cast<char*>(std::malloc(size_t(64) << 20));
                if (!p) std::abort();
                p[0] = 1;
            }
        if (b == behaviour::hangs)
            for (;;) pause();
        if (b == behaviour::draws_nothing) return;
        bgra_render_target& t = static_cast<bgra_render_target&>(target);
        for (int y = 0; y < t.height; ++y)
            std::memset(t.pixels + y * t.stride, 0, size_t(t.width) * 4);
    }

private:
    int fills = 0;
};

template <behaviour b> filler_kit* make_kit(const bgra_image& image)
{
    auto* kit = new assembled_filler_kit<bgra_render_target, plain_builder>;
    kit->made_target =
        new bgra_render_target(image.pixels, image.width, image.height, image.stride);
    kit->made_filler = new fake_filler<b>;
    kit->made_builder = new plain_builder;
    return kit->complete();
}

struct status_case
{
    const char* what;
    filler_descriptor descriptor;
    bool with_exact;
    key_state expected[polygon_test_count];
    const char* reason; // text every failed test's reason contains
};

const key_state ok = key_state::ok, na = key_state::not_applicable,
                failed = key_state::failed;

TEST(filler_status, rules_and_probes_decide_which_tests_run)
{
    exact_frames exact;
    ASSERT_TRUE(exact.compute(0, 640, 480));
    const status_case cases[] = {
        {"non-zero only, not probed",
         {"nz", "nz", "", rule_bit(rule_non_zero), make_kit<behaviour::crashes>, false},
         true,
         {na, ok, na, ok, na, ok},
         ""},
        {"probed and crashing",
         {"c", "c", "", every_rule, make_kit<behaviour::crashes>, true},
         true,
         {failed, failed, failed, failed, failed, failed},
         "failed: crashed"},
        {"probed and hanging",
         {"h", "h", "", rule_bit(rule_even_odd), make_kit<behaviour::hangs>, true},
         true,
         {failed, na, failed, na, failed, na},
         "no fill within 1 s"},
        // Nothing drawn is -100 % of the area: wrong.
        {"probed, drawing nothing",
         {"n", "n", "", every_rule, make_kit<behaviour::draws_nothing>, true},
         true,
         {failed, failed, failed, failed, failed, failed},
         "failed: drew -100.0%"},
        // Every run is probed, with the run's own matrix: here the fifth.
        {"probed, crashing in its fifth fill",
         {"c5", "c5", "", every_rule, make_kit<behaviour::crashes_in_fifth_fill>, true},
         true,
         {failed, failed, failed, failed, failed, failed},
         "failed: crashed (Aborted) in run 5 of 201"},
#if !defined(__SANITIZE_ADDRESS__)
        // The child's address space is capped (not under AddressSanitizer,
        // which needs its own large reservations): runaway memory is a crash
        // in the child, not a machine out of memory.
        {"probed, memory running away",
         {"m", "m", "", rule_bit(rule_non_zero), make_kit<behaviour::memory_runs_away>,
          true},
         true,
         {na, failed, na, failed, na, failed},
         "failed: crashed (Aborted) in run 1 of 201"},
#endif
        // Without exact frames a probe only sees crashes and hangs.
        {"probed, drawing nothing, no accuracy pass",
         {"n", "n", "", every_rule, make_kit<behaviour::draws_nothing>, true},
         false,
         {ok, ok, ok, ok, ok, ok},
         ""},
    };
    for (const status_case& c : cases) {
        SCOPED_TRACE(c.what);
        report_options options;
        options.fillers[0] = &c.descriptor;
        options.filler_count = 1;
        key_status status[polygon_test_count];
        decide_filler_status(options, c.with_exact ? &exact : nullptr, status, 1);
        for (int32_t t = 0; t < polygon_test_count; ++t) {
            EXPECT_EQ(status[t].state, c.expected[t]) << polygon_test_names[t];
            const char* want = status[t].state == ok   ? ""
                               : status[t].state == na ? "n/a: draws only "
                                                       : c.reason;
            EXPECT_NE(std::strstr(status[t].reason, want), nullptr) << status[t].reason;
            if (status[t].state == ok) {
                EXPECT_STREQ(status[t].reason, "");
            }
        }
    }
}

// A filler that paints every pixel covers far more than any test's area;
// it passes a probe only where that is within the tolerance, which none is:
// the probe compares areas, so a filler drawing the wrong shape fails.
TEST(filler_status, a_probe_sees_a_wrong_area)
{
    exact_frames exact;
    ASSERT_TRUE(exact.compute(0, 640, 480));
    const filler_descriptor d = {
        "all", "all", "", every_rule, make_kit<behaviour::paints_all>, true};
    report_options options;
    options.fillers[0] = &d;
    options.filler_count = 1;
    key_status status[polygon_test_count];
    decide_filler_status(options, &exact, status, 5);
    for (int32_t t = 0; t < polygon_test_count; ++t) {
        EXPECT_EQ(status[t].state, failed) << polygon_test_names[t];
        EXPECT_NE(std::strstr(status[t].reason, "of the exact area"), nullptr);
    }
}

} // namespace
