// The order the fillers run in, round by round.
//
// Round r runs the fillers in the order given, rotated to start with filler
// r mod n: the filler that leads a round runs first after the untimed wiring,
// on cold caches and a clock that may still be ramping up, and over a
// multiple of n rounds every filler leads equally often. Within a round the
// suite runs slot by slot as ever. Fillers are indexed in the order given
// (the key results are stored under); positions are indices in one round's
// suite.
#ifndef APP_REPORT_ROUND_SCHEDULE_H
#define APP_REPORT_ROUND_SCHEDULE_H

#include <cstdint>

// Filler at position of round; filler_count > 0, rounds from 0.
int32_t round_filler_at(int32_t filler_count, int32_t round, int32_t position);

// Position of filler in round: the inverse of round_filler_at.
int32_t round_position_of(int32_t filler_count, int32_t round, int32_t filler);

// The key (filler * test_count + test, fillers in the order given) whose
// runs slot holds in round's suite, where slot s runs test s % test_count
// of the filler at position s / test_count. In round 0 the key is the slot.
int32_t round_slot_key(int32_t filler_count, int32_t test_count, int32_t round,
                       int32_t slot);

// out[p] = in[round_filler_at(count, round, p)] for every position p.
template <class item_type>
void rotate_for_round(const item_type* in, int32_t count, int32_t round, item_type* out)
{
    for (int32_t p = 0; p < count; ++p) out[p] = in[round_filler_at(count, round, p)];
}

#endif
