// tests/match/SavedProgressHardeningTest.cpp: progress saved at the moment it changes, and stored values
// that a damaged or hostile store may hold.
#include "combat/BulletSpawner.h"
#include "engine/prefs.h"
#include "match/GameManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using engine::PlayerPrefs;
using test::MatchFixture;

TEST(SavedProgress, TheRankStepOfAMedalWinIsSavedWhenItIsWritten) {
    MatchFixture f(1, 4);
    f.Open();
    f.StartPlaying();
    PlayerPrefs::SetString("0", "");
    f.Drop(0);
    f.Seconds(0.4f);
    ASSERT_TRUE(f.match().gameWinBool);
    // The 0.4 s above reach the win; 1.05 s more pass the 1 s delay by a small margin, so the save
    // is checked soon after the write and not at some later one.
    f.Seconds(1.05f); // the rank is written 1 s after the win
    ASSERT_EQ(PlayerPrefs::GetInt("degree"), 0);
    EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges()) << "a crash now must not lose the medal";
}

TEST(SavedProgress, TheKnockOutCounterIsSavedWithItsReportAndStopsAtTheTop) {
    struct Case {
        int stored;
        int expected;
    };
    // A stored 41 counts up to 42 and INT_MAX - 1 just reaches the top. INT_MAX itself must stay,
    // because one more would overflow a signed int.
    for (const Case c : {Case{41, 42}, Case{INT_MAX - 1, INT_MAX}, Case{INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(c.stored);
        MatchFixture f(2);
        PlayerPrefs::SetInt("killCountForLeaderboard", c.stored);
        f.Open();
        f.StartPlaying();
        PlayerPrefs::SetString("1", "player");
        f.Drop(1);
        f.Frames(1);
        EXPECT_EQ(PlayerPrefs::GetInt("killCountForLeaderboard"), c.expected);
        EXPECT_FALSE(PlayerPrefs::Store().HasUnsavedChanges());
    }
}

TEST(SavedProgress, TheLastLevelThereIsStaysTheLevelAfterAWin) {
    MatchFixture f(1, 7);
    // Set before Open because the match takes its level from the store as the arena opens; the
    // LEVEL check below proves that it did.
    PlayerPrefs::SetInt("levelClassic", INT_MAX);
    f.Open();
    f.StartPlaying();
    ASSERT_EQ(f.match().LEVEL, INT_MAX);
    PlayerPrefs::SetString("0", "");
    f.Drop(0);
    f.Seconds(0.5f);
    ASSERT_TRUE(f.match().gameWinBool);
    // The win would normally raise the level by one, and INT_MAX + 1 does not fit an int, so the
    // stored level has to stay where it is.
    EXPECT_EQ(PlayerPrefs::GetInt("levelClassic"), INT_MAX) << "no wrap to a negative level";
}

} // namespace
