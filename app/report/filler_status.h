// filler_status: which tests each chosen filler can be timed on, decided
// before anything is timed.
//
// A test is not applicable to a filler whose descriptor lacks the test's
// fill rule: such a filler is never asked to draw with another rule. A test
// has failed for a filler marked probe_first when its probe in a child
// process crashed, took longer than probe_seconds for one fill, ran out of
// the memory the child is allowed, or drew an area more than
// probe_area_tolerance_pct off the exact one in the first frame. The probe
// fills every frame the timed run will fill (the same matrices), since an old
// library may fail on any of them: one more pass of that filler's fills,
// outside every timed region. Either way the run leaves the filler out of
// that test and every table says why.
#ifndef APP_REPORT_FILLER_STATUS_H
#define APP_REPORT_FILLER_STATUS_H

#include <cstdint>

#include "app/report/accuracy_pass.h"
#include "app/report/report_options.h"

constexpr int probe_seconds = 10;
constexpr double probe_area_tolerance_pct = 5.0;

enum class key_state { ok, not_applicable, failed };

struct key_status
{
    key_state state = key_state::ok;
    char reason[112] = ""; // "n/a: ..." or "failed: ..."; empty when ok
};

// One status per key (filler f of options.fillers, test t of the test_count
// tests of list at f * test_count + t). A test is not applicable when one of
// its shapes uses a rule the filler lacks. exact may be null (no accuracy
// pass): probes then judge crashes and hangs only. A probe that cannot
// start (no pipe, no process) leaves its test ok.
void decide_filler_status(const report_options& options, const test_definition* list,
                          int32_t test_count, const exact_frames* exact, key_status* out,
                          int timeout_seconds = probe_seconds);

// The same for the six polygon tests.
void decide_filler_status(const report_options& options, const exact_frames* exact,
                          key_status* out, int timeout_seconds = probe_seconds);

#endif
