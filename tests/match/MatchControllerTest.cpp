// tests/match/MatchControllerTest.cpp: the match controller in a real arena scene built in the test:
// routing, mode and level, the countdown, pause, knock-outs and growth, madness, the end of a match.
#include "engine/log.h"
#include "engine/math.h"
#include "engine/offline/offline_game_services.h"
#include "engine/physics.h"

#include "bots/PowerUp.h"
#include "combat/BulletSpawner.h"
#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "match/CameraController.h"
#include "match/GameManager.h"
#include "screens/UIManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::PlayerPrefs;
using test::MatchFixture;

// Both arrival keys are written before Open so the scene starts with them. The cases are told
// apart by what the first frame shows: the next level has its menu up already, a restart shows the
// continue panel, and a fresh arrival shows neither until a little later.
TEST(MatchRouting, ArrivalDecidesTheFirstScreen) {
    struct Case {
        const char* name;
        int restart;
        int nextLevel;
        bool preMatchAtOnce;
        bool restartPanel;
    };
    for (const Case c : {Case{"fresh", 0, 0, false, false}, Case{"next level", 0, 1, true, false},
                         Case{"restart", 1, 0, false, true}}) {
        SCOPED_TRACE(c.name);
        MatchFixture f;
        PlayerPrefs::SetInt("restart", c.restart);
        PlayerPrefs::SetInt("nextLevel", c.nextLevel);
        f.Open();
        f.Frames(1);
        EXPECT_EQ(f.PanelShown("preMatchPanel"), c.preMatchAtOnce);
        EXPECT_EQ(f.PanelShown("afterIntAdPanel"), c.restartPanel);
        f.Frames(2); // 0.01 s has passed
        if (!c.restartPanel) {
            EXPECT_TRUE(f.PanelShown("preMatchPanel"));
        }
        // The continue button leads straight to the countdown, so countBool must be set while the
        // pre-match menu stays closed.
        if (c.restartPanel) {
            f.Press("adterIntContinueButton");
            f.Frames(2);
            EXPECT_TRUE(f.match().countBool) << "after a restart the match starts without the pre-match menu";
            EXPECT_FALSE(f.PanelShown("preMatchPanel"));
        }
        // Checked for the fresh arrival alone, which was seeded with 0 in both keys: opening the
        // scene must not turn it into a restart or a next level.
        if (!c.restartPanel && !c.preMatchAtOnce) {
            EXPECT_EQ(PlayerPrefs::GetInt("restart"), 0);
            EXPECT_EQ(PlayerPrefs::GetInt("nextLevel"), 0);
        }
    }
}

// The arena's own level here is 7, the fixture's second argument. The limit is strict: a saved 90
// still gives 7, while 91 is the first saved value that takes over. The on-screen text is checked
// as well, so the label cannot drift from LEVEL.
TEST(MatchRouting, SavedLevelsAboveNinetyReplaceTheArenasOwn) {
    struct Case {
        int savedLevel;
        int expected;
    };
    for (const Case c : {Case{90, 7}, Case{91, 91}, Case{250, 250}}) {
        SCOPED_TRACE(c.savedLevel);
        MatchFixture f(3, 7);
        PlayerPrefs::SetInt("mode1Selected", 1);
        PlayerPrefs::SetInt("levelClassic", c.savedLevel);
        f.Open();
        f.Frames(1);
        EXPECT_EQ(f.match().LEVEL, c.expected);
        EXPECT_EQ(f.TextOf("gamePlayLevelText"), std::to_string(c.expected));
    }
}

TEST(MatchRouting, SurviveModeRunsOneAndAQuarterTimesFaster) {
    // One arena at a time: the controller is a per-scene singleton.
    const auto speedIn = [](int classic, int survive, int* mode) {
        // The fixture lives for one call, so the speed goes back by value and the mode through the
        // pointer; a reference into the scene would dangle once the lambda returns.
        MatchFixture f;
        PlayerPrefs::SetInt("mode1Selected", classic);
        PlayerPrefs::SetInt("mode2Selected", survive);
        f.Open();
        *mode = f.match().classicOrSurvive;
        return f.player().GetComponent<MoveSpinner>()->speed;
    };
    int mode = 0;
    // The classic speed is measured, not written as a number, so the test pins the ratio of 1.25
    // and survives a retuned base speed. The shared mode variable is overwritten by each call and
    // has to be checked before the next one.
    const float classicSpeed = speedIn(1, 0, &mode);
    EXPECT_EQ(mode, 1);
    EXPECT_FLOAT_EQ(speedIn(0, 1, &mode), classicSpeed * 1.25f);
    EXPECT_EQ(mode, 2);
    EXPECT_FLOAT_EQ(speedIn(0, 0, &mode), classicSpeed);
    EXPECT_EQ(mode, 1) << "both mode keys 0: classic";
}

// Running time adds up across the pause: 0.6 s before it and 1.5 s after it leave about 0.9 s of
// the 3 s, when the text already says Go! but playing is still false. The last 1.0 s brings the
// total to 3.1 s, past the end. The 2.0 s spent paused must not count.
TEST(MatchCountdown, TextsAndTimingAndPauseHoldsIt) {
    MatchFixture f;
    f.Open();
    f.Frames(2);
    f.Press("preMatchPlayButton");
    f.Frames(1);
    EXPECT_EQ(f.TextOf("timerText"), "3");
    f.Seconds(0.6f);
    EXPECT_EQ(f.TextOf("timerText"), "2") << "2.4 s left rounds to 2";
    f.Press("gamePlayPauseButton");
    // Copied before the wait, so that the comparison is with the value at the moment of the pause.
    const float held = f.match().timeLeft;
    f.Seconds(2.0f);
    EXPECT_FLOAT_EQ(f.match().timeLeft, held) << "the pause holds the countdown";
    f.Press("pauseMenuContinueButton");
    f.Seconds(1.5f);
    EXPECT_EQ(f.TextOf("timerText"), "Go!");
    EXPECT_FALSE(f.match().playing);
    f.Seconds(1.0f);
    EXPECT_TRUE(f.match().playing);
    EXPECT_FALSE(f.PanelShown("timeCounterPanel"));
    EXPECT_TRUE(f.PanelShown("KillCounterTopPanel"));
}

// GoogleTest builds a new fixture object for each test, so no arena is shared between them. A
// failed assertion in SetUp skips the test body, which keeps the knock-out tests from running on a
// match that never started.
class KnockOuts : public ::testing::Test {
protected:
    void SetUp() override {
        f.Open();
        f.StartPlaying();
        ASSERT_TRUE(f.match().playing);
    }
    // Four bots, in slots 0 to 3. A test that empties the arena loops over exactly these slots,
    // and the kill text counts out of 4.
    MatchFixture f{4};
};

// Bot 2 is dropped before bot 1 so that the order of falling and the order of slots disagree;
// booking bot 1 first can then come from nothing but the slot order. Two bookings leave 4 - 2 = 2
// bots.
TEST_F(KnockOuts, OneBookingPerFrameLowestSlotFirst) {
    f.Drop(2);
    f.Drop(1);
    f.Frames(1);
    EXPECT_TRUE(f.bot(1).GetComponent<BulletSpawner>()->dead);
    EXPECT_FALSE(f.bot(2).GetComponent<BulletSpawner>()->dead) << "the second fall waits for the next frame";
    f.Frames(1);
    EXPECT_TRUE(f.bot(2).GetComponent<BulletSpawner>()->dead);
    EXPECT_EQ(f.match().remainingBot, 2);
    EXPECT_EQ(f.match().progressBarKillCounter, 2);
    EXPECT_TRUE(f.bot(1).activeSelf()) << "removed 0.3 s after booking";
    // Counted from after both bookings, 0.35 s is just over the 0.3 s delay. The check above it,
    // one frame after bot 1 was booked, shows that booking and removal are separate steps.
    f.Seconds(0.35f);
    EXPECT_FALSE(f.bot(1).activeSelf());
    EXPECT_EQ(f.TextOf("KillText"), "2/4");
}

// The credit is a string preference under the fallen bot's slot number: "player" scores for the
// player, a slot number scores for that bot. "333" and "-4" are numbers with no bot behind them
// and the empty string is no number at all; these must credit nobody and must not index the bots.
// A killerSlot of -1 means that no bot scores.
TEST(KnockOutCredit, GoesToTheLastHitterOrNobody) {
    struct Case {
        const char* credit;
        bool playerScores;
        int killerSlot;
    };
    // Bot 3 falls in each case; its credit key decides.
    for (const Case c : {Case{"player", true, -1}, Case{"0", false, 0}, Case{"333", false, -1},
                         Case{"", false, -1}, Case{"-4", false, -1}}) {
        SCOPED_TRACE(c.credit);
        MatchFixture g(4);
        g.Open();
        g.StartPlaying();
        // Copied before the fall, because the killer's target scale is expected to be this height
        // plus 0.5.
        const glm::vec3 killerScale = g.bot(0).transform().localScale();
        PlayerPrefs::SetString("3", c.credit);
        g.Drop(3);
        g.Frames(1);
        EXPECT_EQ(g.match().killCount, c.playerScores ? 1 : 0);
        // The fall itself is booked the same way whoever gets the credit: 4 - 1 = 3 bots left and
        // one step on the progress bar.
        EXPECT_EQ(g.match().remainingBot, 3);
        EXPECT_EQ(g.match().progressBarKillCounter, 1);
        // Read in all five cases, so a credit meant for nobody that slipped through to slot 0
        // would show up here too.
        const int killerKills = g.bot(0).GetComponent<BulletSpawner>()->killCount;
        EXPECT_EQ(killerKills, c.killerSlot == 0 ? 1 : 0);
        if (c.killerSlot == 0) {
            EXPECT_NEAR(g.match().botTargetScale[0].y, killerScale.y + 0.5f, 1e-4f);
        }
    }
}

// A knock-out is worth one plus the victim's own kills, here 1 + 2 = 3. Score, gun and camera
// target change in the frame of the booking, whereas the body grows during the 1.5 s freeze, which
// is why the scale is checked last.
TEST_F(KnockOuts, ThePlayersKnockOutGrowsItOverAFreeze) {
    auto& movement = *f.player().GetComponent<MoveSpinner>();
    auto& gun = *f.player().GetComponent<Shoot>();
    auto& body = *f.player().GetComponent<engine::Rigidbody>();
    const float firstSpeed = f.match().firstSpeed;
    // Starts the player from a known speed, so that the factor 0.8 is measured against firstSpeed
    // and not against whatever the scene had set.
    movement.speed = firstSpeed;
    const float force = gun.BulletForcePlayer;
    const float range = gun.BulletDestroyDistance;
    const glm::vec3 offset = f.match().mainCamera->offset;
    // The victim had two kills: the knock-out is worth 3.
    f.bot(1).GetComponent<BulletSpawner>()->killCount = 2;
    PlayerPrefs::SetString("1", "player");
    // The total is held both in the preferences and in the controller, so both are seeded with 40.
    // It rises to 41, not 43: the leaderboard counts knock-outs, while killCount counts their
    // worth.
    PlayerPrefs::SetInt("killCountForLeaderboard", 40);
    f.match().killCountForLeaderboard = 40;
    f.Drop(1);
    f.Frames(1);
    EXPECT_FALSE(f.match().playing) << "the kill freeze";
    EXPECT_EQ(f.match().killCount, 3);
    EXPECT_FLOAT_EQ(movement.speed, firstSpeed * 0.8f);
    EXPECT_FLOAT_EQ(gun.BulletForcePlayer, force + 1500.0f);
    EXPECT_FLOAT_EQ(gun.BulletDestroyDistance, range + 6.0f);
    EXPECT_NEAR(body.mass(), 2.9f, 1e-4f);
    EXPECT_EQ(movement.NamePanelHeight, 17);
    EXPECT_EQ(PlayerPrefs::GetInt("killCountForLeaderboard"), 41);
    // Ten units up and ten back for each kill the knock-out is worth: 3 × 10 = 30. The next test
    // shows the same step for a victim without kills, worth 1.
    EXPECT_EQ(f.match().cameraTargetPos, offset + glm::vec3(0.0f, 30.0f, -30.0f));
    f.Seconds(1.55f);
    EXPECT_NEAR(f.player().transform().localScale().x, 3.0f + 1.5f, 1e-3f) << "three thirds of 0.5 × 3";
    EXPECT_TRUE(f.match().playing) << "play resumes 1.5 s later";
}

TEST_F(KnockOuts, TheCameraEasesUpAndBackFromWhereItIsAtEachKnockOut) {
    CameraController& camera = *f.match().mainCamera;
    const glm::vec3 start = camera.offset;
    PlayerPrefs::SetString("1", "player");
    f.Drop(1);
    f.Frames(1);
    EXPECT_EQ(f.match().cameraTargetPos, start + glm::vec3(0.0f, 10.0f, -10.0f));
    // Half a second at 10 units per second gives 5 units up and 5 back; the tolerance of 0.3
    // absorbs the frame steps. The x offset must not move at all.
    f.Seconds(0.5f);
    const glm::vec3 halfway = camera.offset;
    EXPECT_NEAR(halfway.y - start.y, 5.0f, 0.3f) << "10 units per second on each axis";
    EXPECT_NEAR(halfway.z - start.z, -5.0f, 0.3f);
    EXPECT_NEAR(halfway.x, start.x, 1e-4f);

    // A second knock-out before the first ease ends aims from the offset reached, not beyond the old target.
    f.Seconds(1.1f);
    // 0.5 s and 1.1 s make 1.6 s since the first booking, past the 1.5 s freeze, so the second
    // knock-out starts from normal play.
    ASSERT_TRUE(f.match().playing);
    const glm::vec3 reached = camera.offset;
    PlayerPrefs::SetString("2", "player");
    f.Drop(2);
    f.Frames(1);
    // The offset is copied before the frame that books the fall, so the new target is compared
    // with a small tolerance, not for equality.
    EXPECT_LT(glm::distance(f.match().cameraTargetPos, reached + glm::vec3(0.0f, 10.0f, -10.0f)), 0.3f);
    f.Seconds(2.5f);
    EXPECT_LE(glm::distance(camera.offset, f.match().cameraTargetPos), 0.5f)
        << "the ease stops at the target";
    EXPECT_LT(glm::distance(camera.transform().position(), f.player().transform().position() + camera.offset),
              1e-3f)
        << "the camera follows the player at the offset while the match runs";
}

// Starts one kill short of the charge, in the preference and in the controller's own counter
// alike, so that a single knock-out takes it from 14 to 15 and enables the button.
TEST_F(KnockOuts, FifteenKillsChargeMadnessWhichLastsTenSeconds) {
    PlayerPrefs::SetInt("killCountFor15KillBooster", 14);
    f.match().tempCountFor15KillBooster = 14;
    PlayerPrefs::SetString("1", "player");
    f.Drop(1);
    f.Frames(1);
    EXPECT_EQ(PlayerPrefs::GetInt("killCountFor15KillBooster"), 15);
    EXPECT_TRUE(f.screens().PowerUpFor15KillButton->interactable);
    // Lets the 1.5 s kill freeze pass before the press. The offset is copied after that, since the
    // knock-out itself moves the camera and madness then doubles whatever offset it finds.
    f.Seconds(1.6f);
    const glm::vec3 offset = f.match().mainCamera->offset;
    f.Press("PowerUpFor15KillButton");
    EXPECT_TRUE(f.match().getMadBool);
    EXPECT_EQ(PlayerPrefs::GetInt("killCountFor15KillBooster"), 0);
    EXPECT_FALSE(f.screens().PowerUpFor15KillButton->interactable);
    EXPECT_EQ(f.match().mainCamera->offset, offset * 2.0f);
    // Taken before the next frame so that one frame of spinning can be measured against it.
    const glm::quat facing = f.player().transform().rotation();
    f.Frames(1);
    EXPECT_GT(engine::Angle(facing * engine::kForward, f.player().transform().forward()), 5.0f) << "it spins";
    f.Seconds(10.0f);
    EXPECT_FALSE(f.match().getMadBool);
    EXPECT_LT(glm::distance(f.match().mainCamera->offset, offset), 1.0f)
        << "back to the distance before madness";
}

TEST_F(KnockOuts, TheLastBotsFallWinsAfterItIsRemoved) {
    for (int slot = 0; slot < 4; ++slot) {
        // Falls nobody is credited with, so no kill freeze holds the win back.
        PlayerPrefs::SetString(std::to_string(slot), "");
        f.Drop(slot);
        // One frame per fall is enough because the controller books one fall a frame. When the
        // loop ends, the last bot is booked but still active, and that is what holds the win back.
        f.Frames(1);
    }
    EXPECT_FALSE(f.match().gameWinBool) << "the last bot is deactivated 0.3 s after booking";
    f.Seconds(0.4f);
    EXPECT_TRUE(f.match().gameWinBool);
    EXPECT_EQ(PlayerPrefs::GetInt("levelClassic"), 2);
    // Together with the 0.4 s above, 1.5 s after the last booking: 0.3 s until the removal, about
    // 1 s until the score screen, and some margin.
    f.Seconds(1.1f);
    EXPECT_TRUE(f.PanelShown("ScorePanel"));
    EXPECT_EQ(PlayerPrefs::GetInt("medal"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("degree"), 0) << "level 1 is a medal level: Bronze I";
}

// Whichever way a match ends, it is filed once in the run history the leaderboards screen lists.
TEST_F(KnockOuts, AWinFilesOneRunInTheHistory) {
    // The cast to a reference throws if the scene runs on another kind of game service, so the
    // test fails there instead of reading a history that does not exist.
    auto& history = dynamic_cast<engine::offline::OfflineGameServices&>(
        f.runtime().Get<engine::Services>().gameServices());
    for (int slot = 0; slot < 4; ++slot) {
        PlayerPrefs::SetString(std::to_string(slot), "");
        f.Drop(slot);
        f.Frames(1);
    }
    f.Seconds(2.0f);
    ASSERT_TRUE(f.match().gameWinBool);
    ASSERT_EQ(history.Runs().size(), 1u);
    // The run carries the level that was played, 1, although the win moves the saved level on to
    // 2. Kills are 0 because the empty credits gave the falls to nobody.
    EXPECT_EQ(history.Runs()[0].level, 1);
    EXPECT_EQ(history.Runs()[0].mode, "classic");
    EXPECT_EQ(history.Runs()[0].kills, 0);
}

TEST_F(KnockOuts, ALossFilesOneRunInTheHistoryToo) {
    auto& history = dynamic_cast<engine::offline::OfflineGameServices&>(
        f.runtime().Get<engine::Services>().gameServices());
    // Slot -1 stands for the player. No revival is taken, so the match ends as a loss when the
    // second-chance offer expires.
    f.Drop(-1);
    f.Seconds(7.0f); // the offer runs out: lost
    ASSERT_TRUE(f.PanelShown("ScorePanel"));
    ASSERT_EQ(history.Runs().size(), 1u);
    EXPECT_EQ(history.Runs()[0].level, 1);
}

// After a win: a rating request on every third level until the player rated, and the rank's advance with
// its medal animation on medal levels (1 and every fourth), up to the top.
TEST(MatchEnd, WinsAskForARatingOrAdvanceTheRank) {
    struct Case {
        int level;
        int rated;
        int medal, degree;           // before the win
        int medalAfter, degreeAfter; // after it
        const char* firstScreen;     // 1 s after the win
    };
    // Level 3 differs by the rated flag alone. Level 4 starts from degree -1 and reaches the first
    // rank, 0 and 0; level 8 goes from medal 2, degree 3 to medal 3, degree 0, as a full medal
    // carries over. Level 12 is already at medal 6, degree 3, the top, so nothing advances, and
    // the score screen comes first even though the player has not rated.
    const Case cases[] = {
        {3, 0, 0, 0, 0, 0, "RatePanel"},   {3, 1, 0, 0, 0, 0, "ScorePanel"},
        {2, 0, 0, 0, 0, 0, "ScorePanel"},  {4, 0, 0, -1, 0, 0, "MedalPanel0"},
        {8, 0, 2, 3, 3, 0, "MedalPanel3"}, {12, 0, 6, 3, 6, 3, "ScorePanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", medal " + std::to_string(c.medal) + " degree " +
                     std::to_string(c.degree));
        // A single bot, so that one fall wins the match at the level under test.
        MatchFixture f(1, c.level);
        PlayerPrefs::SetInt("rate", c.rated);
        PlayerPrefs::SetInt("medal", c.medal);
        PlayerPrefs::SetInt("degree", c.degree);
        f.Open();
        f.StartPlaying();
        PlayerPrefs::SetString("0", "");
        f.Drop(0);
        f.Seconds(0.4f);
        ASSERT_TRUE(f.match().gameWinBool);
        EXPECT_EQ(PlayerPrefs::GetInt("levelClassic"), c.level + 1);
        f.Seconds(1.1f);
        EXPECT_TRUE(f.PanelShown(c.firstScreen));
        EXPECT_EQ(PlayerPrefs::GetInt("medal"), c.medalAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("degree"), c.degreeAfter);
        // The medal screens cover the score screen for a while, so these cases wait once more to
        // see the one give way to the other.
        if (std::string(c.firstScreen).starts_with("MedalPanel")) {
            f.Seconds(4.6f);
            EXPECT_FALSE(f.PanelShown(c.firstScreen)) << "the medal animation closes after 4.5 s";
            EXPECT_TRUE(f.PanelShown("ScorePanel"));
        }
    }
}

class Falls : public ::testing::Test {
protected:
    void SetUp() override {
        f.Open();
        f.StartPlaying();
    }
    MatchFixture f;
};

TEST_F(Falls, TheOfferRunsOutIntoTheLoseMenu) {
    // Clears the record of who last hit the player; without a hitter the lose menu has to say
    // Yourself.
    PlayerPrefs::DeleteKey("player");
    f.Drop(-1);
    f.Frames(1);
    EXPECT_TRUE(f.match().dead);
    // The offer opens within the first 0.9 s after the fall and runs for 5 s, so the further 5.1 s
    // reach past its end.
    f.Seconds(0.9f);
    EXPECT_TRUE(f.PanelShown("secondChancePanel"));
    EXPECT_FALSE(f.PanelShown("KillCounterTopPanel"));
    f.Seconds(5.1f);
    EXPECT_FALSE(f.PanelShown("secondChancePanel"));
    EXPECT_TRUE(f.PanelShown("ScorePanel"));
    EXPECT_EQ(f.TextOf("killedByText"), "Yourself");
    EXPECT_EQ(f.TextOf("rankText"), "4") << "three bots still in play, plus one";
}

TEST_F(Falls, ALoseMenuNamesTheBotThatHitLast) {
    // The value is the slot of the bot that hit last, and the menu is expected to turn it into
    // that bot's name.
    PlayerPrefs::SetString("player", "2");
    f.Drop(-1);
    f.Seconds(7.0f);
    EXPECT_EQ(f.TextOf("killedByText"), f.bot(2).GetComponent<BulletSpawner>()->botName);
}

} // namespace
