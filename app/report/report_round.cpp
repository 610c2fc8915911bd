/*
 * Wires one round's suite either around a single kit or through a lineup of rotated fillers, and
 * hides that difference from the code that steps it. A null lineup marks the single-kit case, and
 * the other methods branch on it. Slots follow the round's rotated order while statuses are kept
 * per key, so key_of translates between them.
 */
#include "app/report/report_round.h"

#include "app/benchmark_wiring.h"
#include "app/filler_table.h"
#include "app/multi_benchmark_wiring.h"
#include "app/report/round_schedule.h"

report_round::~report_round()
{
    // Detached before the release, so that tearing the suite down cannot reach the observer.
    if (suite) suite->observer = nullptr;
    if (lineup)
        release_multi_benchmark(lineup, suite);
    else
        release_benchmark(kit, suite);
}

void report_round::wire(agg::rendering_buffer& image, const report_options& options,
                        const test_list& tests, int32_t round_index)
{
    round = round_index;
    const filler_descriptor* agg = find_filler(reference_filler_key);
    // Comparing pointers is enough because options.fillers holds rows of the filler table.
    if (options.filler_count == 1 && options.fillers[0] == agg) {
        if (tests.is_polygon_set())
            wire_benchmark(image, kit, suite);
        else
            wire_benchmark(image, *agg, tests.definitions(), tests.count(), kit, suite);
        return;
    }
    const filler_descriptor* order[report_max_fillers];
    rotate_for_round(options.fillers, options.filler_count, round, order);
    wire_multi_benchmark(image, order, options.filler_count, tests.definitions(),
                         tests.count(), lineup, suite);
}

render_target* report_round::suite_target()
{
    return lineup ? &lineup->target() : benchmark_target(kit);
}

int32_t report_round::key_of(int32_t slot) const
{
    return round_slot_key(suite->filler_count, suite->test_count, round, slot);
}

const char* report_round::prepare_step(const key_status* status, int32_t& slot)
{
    slot = suite->current;
    if (!lineup) return nullptr; // AGG alone draws every test
    // With a limit of 200, a slot with 200 runs gets one more and one with 201 is left. A current
    // slot of -1 becomes 0 without its run count being asked for.
    if (slot < 0 || suite->slot_run_count(slot) > suite->iteration_limit) ++slot;
    if (slot >= suite->slot_count()) return nullptr;
    // Position in this round's order, not in options.fillers: with 6 tests, slot 13 is position 2,
    // test 1.
    const int32_t f = slot / suite->test_count;
    const bool skipped = status[key_of(slot)].state != key_state::ok;
    // Set on every step, so a skip from an earlier test does not carry over to the next.
    lineup->set_skipped(f, skipped);
    return skipped ? nullptr : lineup->before_fill(f);
}

const char* report_round::fill_error(int32_t f)
{
    return lineup ? lineup->fill_error(f) : kit->fill_error();
}
