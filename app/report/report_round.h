// What one round of the report wires: the fillers in that round's order
// (round_schedule.h), their tests and the suite, over the report's image.
// AGG alone is wired exactly as the window wires it; any other choice
// through a filler_lineup.
//
// Calling order: wire; then per step prepare_step, the step itself, and
// fill_error once it ran. Destroying the round releases what it wired in
// the wiring's order, on every path out.
#ifndef APP_REPORT_REPORT_ROUND_H
#define APP_REPORT_REPORT_ROUND_H

#include <cstdint>

#include <agg_rendering_buffer.h>

#include "app/report/filler_status.h"
#include "app/report/report_options.h"
#include "app/test_list.h"
#include "harness/filler_kit.h"
#include "fillers/multi/filler_lineup.h"
#include "harness/benchmark_suite.h"

struct report_round
{
    filler_kit* kit = nullptr; // AGG alone, wired as the window wires it
    filler_lineup* lineup = nullptr;
    benchmark_suite* suite = nullptr;
    int32_t round = 0;

    report_round() = default;
    report_round(const report_round&) = delete;
    report_round& operator=(const report_round&) = delete;
    ~report_round();

    // suite stays null when memory ran out.
    void wire(agg::rendering_buffer& image, const report_options& options,
              const test_list& tests, int32_t round);

    render_target* suite_target();

    // The key (round_slot_key) whose runs slot of this round's suite holds.
    int32_t key_of(int32_t slot) const;

    // Before a step, outside every timed region: the slot it will run (the
    // next one once the current slot has all its runs), whether its filler
    // sits that test out (status per key), and if not, whether the fill may
    // run (null) or why not (its filler's kit finds too little memory left).
    const char* prepare_step(const key_status* status, int32_t& slot);

    // Null when filler position f's fills since the last call drew, else
    // why not.
    const char* fill_error(int32_t f);
};

#endif
