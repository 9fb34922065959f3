// tests/combat/GrowthTest.cpp: how knock-outs slow a fighter.
#include "combat/Growth.h"

#include <gtest/gtest.h>

namespace {

TEST(Growth, SpeedAfterScoring) {
    struct Case {
        const char* name;
        float speed;
        bool scoredBefore;
        int value;
        float expected;
    };
    // The 12.5 rows tell the first-score branches apart: value 1 takes 1 off the current speed,
    // giving 11.5, while value 3 gives 8 from the base of 10. Later scores take off 0.5 for either
    // value.
    const Case cases[] = {
        {"first score of value 1 is relative", 10.0f, false, 1, 9.0f},
        {"survive speed keeps its factor", 12.5f, false, 1, 11.5f},
        {"first score worth 3 sets from base", 12.5f, false, 3, 8.0f},
        {"later scores step down", 8.0f, true, 3, 7.5f},
        {"later scores ignore their value", 8.0f, true, 1, 7.5f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SpeedAfterScoring(c.speed, 10.0f, c.scoredBefore, c.value), c.expected) << c.name;
    }
}

} // namespace
