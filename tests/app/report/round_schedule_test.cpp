#include <gtest/gtest.h>

#include <string>

#include "app/report/round_schedule.h"

namespace {

TEST(round_schedule, each_round_starts_one_filler_later_and_positions_invert)
{
    // Three fillers a, b, c over four rounds.
    const char* const fillers = "abc";
    const char* const want[] = {"abc", "bca", "cab", "abc"};
    for (int32_t r = 0; r < 4; ++r) {
        char order[4] = {};
        rotate_for_round(fillers, 3, r, order);
        EXPECT_EQ(std::string(order), want[r]) << "round " << r;
        for (int32_t f = 0; f < 3; ++f)
            EXPECT_EQ(round_filler_at(3, r, round_position_of(3, r, f)), f)
                << "round " << r << ", filler " << f;
    }
    // Over a multiple of the filler count each filler leads equally often.
    int leads[3] = {};
    for (int32_t r = 0; r < 6; ++r) ++leads[round_filler_at(3, r, 0)];
    EXPECT_EQ(leads[0], 2);
    EXPECT_EQ(leads[1], 2);
    EXPECT_EQ(leads[2], 2);
    // One filler leads every round.
    EXPECT_EQ(round_filler_at(1, 5, 0), 0);
}

TEST(round_schedule, a_slot_holds_the_key_of_the_filler_its_position_runs)
{
    // Three fillers a, b, c with two tests; round 1 runs b, c, a.
    const int32_t want_keys[] = {2, 3, 4, 5, 0, 1};
    for (int32_t s = 0; s < 6; ++s)
        EXPECT_EQ(round_slot_key(3, 2, 1, s), want_keys[s]) << "slot " << s;
    // Every round maps its slots onto every key once, the test kept, and
    // round 0 maps each slot onto itself.
    for (int32_t r = 0; r < 4; ++r) {
        bool seen[6] = {};
        for (int32_t s = 0; s < 6; ++s) {
            const int32_t key = round_slot_key(3, 2, r, s);
            ASSERT_GE(key, 0);
            ASSERT_LT(key, 6);
            EXPECT_FALSE(seen[key]) << "round " << r << ", slot " << s;
            seen[key] = true;
            EXPECT_EQ(key % 2, s % 2) << "round " << r << ", slot " << s;
            if (r == 0) {
                EXPECT_EQ(key, s);
            }
        }
    }
}

} // namespace
