/*
 * Rotation by modular arithmetic; the slot mapping is built on the position mapping.
 */
#include "app/report/round_schedule.h"

int32_t round_filler_at(int32_t filler_count, int32_t round, int32_t position)
{
    return (round % filler_count + position) % filler_count;
}

int32_t round_position_of(int32_t filler_count, int32_t round, int32_t filler)
{
    // Adding filler_count avoids a negative remainder: with 3 fillers, filler 0 in round 2 gives
    // 1.
    return (filler - round % filler_count + filler_count) % filler_count;
}

int32_t round_slot_key(int32_t filler_count, int32_t test_count, int32_t round,
                       int32_t slot)
{
    return round_filler_at(filler_count, round, slot / test_count) * test_count +
           slot % test_count;
}
