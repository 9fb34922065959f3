// tests/match/LevelProgressionTest.cpp: milestone levels and the arena that comes next.
#include "game/LevelProgression.h"

#include <gtest/gtest.h>

namespace {

// Beyond the first five levels the milestones follow no single step: 20 and 30 count while 25 and
// 40 do not, and 100 and 200 count while 150 does not.
TEST(LevelProgression, Milestones) {
    for (const int level : {1, 2, 3, 4, 5, 10, 15, 20, 30, 50, 100, 200}) {
        EXPECT_TRUE(IsMilestoneLevel(level)) << level;
    }
    for (const int level : {6, 9, 11, 25, 40, 99, 150, 201}) {
        EXPECT_FALSE(IsMilestoneLevel(level)) << level;
    }
}

TEST(LevelProgression, ArenasRepeatAtRandomFromLevel180) {
    engine::Random random(5);
    // Below 180 the next scene is simply one further, and level 180 still has its own.
    EXPECT_EQ(NextLevelScene(1, 1, random), 2);
    EXPECT_EQ(NextLevelScene(179, 179, random), 180);
    EXPECT_EQ(SceneForSavedLevel(180, random), 180);
    bool sawLow = false;
    bool sawHigh = false;
    // The fixed seed makes every run draw the same numbers, and 2000 draws over 150 scenes give
    // both ends ample chance.
    for (int i = 0; i < 2000; ++i) {
        const int next = NextLevelScene(180 + i % 50, 77, random);
        ASSERT_GE(next, 30);
        ASSERT_LE(next, 179);
        sawLow |= next == 30;
        sawHigh |= next == 179;
        const int fromMenu = SceneForSavedLevel(181 + i, random);
        ASSERT_GE(fromMenu, 30);
        ASSERT_LE(fromMenu, 179);
    }
    EXPECT_TRUE(sawLow && sawHigh) << "both ends of 30..179 are reachable";
}

} // namespace
