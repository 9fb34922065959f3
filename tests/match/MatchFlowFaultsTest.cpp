// tests/match/MatchFlowFaultsTest.cpp: the match while the player is down and after the revival, pause
// during madness and after the match, the win's clean-up, and the choices of the pre-match menu.
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"
#include "engine/ui.h"

#include "bots/CharacterManager.h"
#include "bots/RandomMovement.h"
#include "combat/BoosterGenerator.h"
#include "combat/BulletSpawner.h"
#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "match/GameManager.h"
#include "match/PlayerRig.h"
#include "screens/UIManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::PlayerPrefs;
using test::MatchFixture;

// Every fighter's legs and gun, as a test reads them.
struct Lobby {
    // These are the components' enabled flags, not actual movement or shots. A bot that was
    // knocked out and removed keeps its flags and still counts, which is why tests with a fallen
    // bot expect all four.
    bool playerMoves, playerSprays;
    int botsMoving, botsSpraying;
};

// Returns a snapshot taken at the call. Call it again after anything that may stop or restart the
// fighters.
Lobby LobbyOf(MatchFixture& f) {
    // By the controller's reference: a player who is down is inactive, which tag searches skip.
    engine::GameObject& player = *f.match().realPlayer;
    Lobby lobby{player.GetComponent<MoveSpinner>()->enabled(), player.GetComponent<Shoot>()->enabled(), 0, 0};
    for (const auto& bot : f.match().bots) {
        lobby.botsMoving += bot->GetComponent<RandomMovement>()->enabled() ? 1 : 0;
        lobby.botsSpraying += bot->GetComponent<BulletSpawner>()->enabled() ? 1 : 0;
    }
    return lobby;
}

// Each test begins just after the player's fall has been booked, with no hitter on record and the
// second-chance offer still to come. A failed assertion in SetUp skips the test.
class PlayerDown : public ::testing::Test {
protected:
    void SetUp() override {
        f.Open();
        f.StartPlaying();
        PlayerPrefs::DeleteKey("player");
        f.Drop(-1);
        f.Frames(1);
        ASSERT_TRUE(f.match().dead);
    }
    // The continue button's handler, once the clip has been watched; then the countdown runs out.
    void ReviveAndCountDown() {
        // Called directly, so no clip and no button are needed. The 3.1 s then cover the 3 s
        // countdown, and callers can expect play to have resumed.
        f.match().RewardedWatched();
        f.Seconds(3.1f);
    }
    MatchFixture f{4};
};

TEST_F(PlayerDown, AKnockOutIsBookedWithoutFreezingTheLobbyOrResumingPlay) {
    PlayerPrefs::SetString("1", "player");
    f.Drop(1);
    f.Frames(1);
    EXPECT_EQ(f.match().killCount, 1) << "a knock-out booked while down still counts";
    // Longer than the 1.5 s kill freeze, so a timer that set playing again at its end would be
    // caught here.
    f.Seconds(2.0f);
    EXPECT_FALSE(f.match().playing) << "the kill freeze's end does not put a downed player back in play";
    const Lobby lobby = LobbyOf(f);
    EXPECT_EQ(lobby.botsMoving, 4);
    EXPECT_EQ(lobby.botsSpraying, 4);
}

TEST_F(PlayerDown, TheRevivalsGoBringsEveryFighterBackWhateverStoppedThem) {
    PlayerPrefs::SetString("1", "player");
    f.Drop(1);
    f.Seconds(2.0f); // the kill freeze is over before the revival
    // Whatever else held them while the player was down.
    f.match().bots[2]->GetComponent<RandomMovement>()->SetEnabled(false);
    f.match().bots[3]->GetComponent<BulletSpawner>()->SetEnabled(false);
    f.match().realPlayer->GetComponent<MoveSpinner>()->SetEnabled(false);
    f.match().realPlayer->GetComponent<Shoot>()->SetEnabled(false);
    ReviveAndCountDown();
    ASSERT_TRUE(f.match().playing);
    const Lobby lobby = LobbyOf(f);
    EXPECT_TRUE(lobby.playerMoves);
    EXPECT_TRUE(lobby.playerSprays);
    EXPECT_EQ(lobby.botsMoving, 4);
    EXPECT_EQ(lobby.botsSpraying, 4);
}

TEST_F(PlayerDown, AnEmptyLobbyWinsOnlyOncePlayResumes) {
    // One knock-out credited to the player, whose kill freeze once put the downed player back in play.
    for (int slot = 0; slot < 4; ++slot) {
        // Slot 0 goes to the player and the others to nobody, so the run includes a credited
        // knock-out as well as an empty arena.
        PlayerPrefs::SetString(std::to_string(slot), slot == 0 ? "player" : "");
        f.Drop(slot);
        f.Frames(1);
    }
    // Long enough for the last bot's removal after 0.3 s and for the kill freeze, yet short of the
    // offer's 5 s, so the player can still be revived below.
    f.Seconds(2.0f);
    EXPECT_FALSE(f.match().gameWinBool);
    EXPECT_FALSE(f.match().playing);
    EXPECT_TRUE(f.PanelShown("secondChancePanel"));
    EXPECT_FALSE(f.PanelShown("ScorePanel"));
    ReviveAndCountDown();
    f.Frames(2);
    EXPECT_TRUE(f.match().gameWinBool) << "the win follows once the revived player plays";
}

// A pickup's boost running at the fall lost its 7 s timer with the fighter; it must not last the match.
TEST(PlayerRevival, EndsAPickupsBoostThatWasRunningAtTheFall) {
    MatchFixture f(1);
    f.Open();
    f.StartPlaying();
    auto& generator = *f.scene().FindWithTag("boosterGenerator")->GetComponent<BoosterGenerator>();
    // Both pickups are created at the player's own position, so that contact collects them within
    // the few frames that follow.
    for (const engine::Template* pickup : {generator.speedBoosterPrefab, generator.waterRangeBoosterPrefab}) {
        f.scene().Instantiate(*pickup, f.player().transform().position(), engine::kIdentity);
    }
    f.Frames(3);
    auto& legs = *f.player().GetComponent<MoveSpinner>();
    auto& gun = *f.player().GetComponent<Shoot>();
    // Without these two checks the test would pass on a player who never had a boost.
    ASSERT_TRUE(legs.speedBoosterBool);
    ASSERT_TRUE(gun.waterBoosterBool);
    f.Drop(-1);
    f.Seconds(1.0f);
    ASSERT_TRUE(f.match().dead);
    f.match().RewardedWatched();
    // The fall and the revival take 1.0 + 3.2 = 4.2 s, less than a pickup's 7 s. A boost gone by
    // now was ended by the revival and did not simply run out.
    f.Seconds(3.2f);
    ASSERT_TRUE(f.match().playing);
    EXPECT_FALSE(legs.speedBoosterBool);
    EXPECT_FLOAT_EQ(legs.boosterMultiplier, 1.0f);
    EXPECT_FALSE(legs.speedUpBoosterObject->activeSelf()) << "its ring is gone too";
    EXPECT_FALSE(gun.waterBoosterBool);
    EXPECT_FLOAT_EQ(gun.boosterMultiplier, 1.0f);
}

// Two bots are used so that the kill-freeze case, with one of them down, does not turn into a win.
TEST(MatchPause, WorksInTheCountdownAndInPlayOnly) {
    struct Case {
        const char* when;
        bool pauses;
    };
    for (const Case c : {Case{"pre-match menu", false}, Case{"countdown", true}, Case{"play", true},
                         Case{"kill freeze", true}, Case{"down", false}, Case{"win close-up", false}}) {
        SCOPED_TRACE(c.when);
        MatchFixture f(2);
        f.Open();
        f.Frames(3);
        // Made a std::string so that the comparisons below look at the text and not at pointers.
        const std::string when = c.when;
        if (when == "countdown") {
            f.Press("preMatchPlayButton");
            f.Seconds(1.0f);
        } else if (when != "pre-match menu") {
            f.StartPlaying();
        }
        if (when == "kill freeze") {
            PlayerPrefs::SetString("0", "player");
            f.Drop(0);
            // Well inside the 1.5 s freeze, when playing is false but a pause must still be
            // accepted.
            f.Seconds(0.3f);
        } else if (when == "down") {
            f.Drop(-1);
            f.Seconds(1.0f);
        } else if (when == "win close-up") {
            for (int slot = 0; slot < 2; ++slot) {
                PlayerPrefs::SetString(std::to_string(slot), "");
                f.Drop(slot);
                f.Frames(1);
            }
            // The win comes 0.3 s after the last booking and its first screen about 1 s later, so
            // 0.5 s falls between the two.
            f.Seconds(0.5f);
            ASSERT_TRUE(f.match().gameWinBool);
        }
        // Calls the controller itself, not the button, so a refusal has to come from the
        // controller and not from a button that happens to be hidden.
        f.match().PauseGame();
        EXPECT_EQ(f.PanelShown("pausePanel"), c.pauses);
        EXPECT_EQ(f.runtime().time.timeScale(), c.pauses ? 0.0f : 1.0f);
    }
}

TEST(MatchPause, DuringMadnessBringsTheGunsBackAndKeepsTheHeldVelocities) {
    MatchFixture f(3);
    // Written before Open, so the match starts with the booster fully charged and no kills are
    // needed.
    PlayerPrefs::SetInt("killCountFor15KillBooster", 15);
    f.Open();
    f.StartPlaying();
    f.Seconds(0.5f);
    f.Press("PowerUpFor15KillButton");
    ASSERT_TRUE(f.match().getMadBool);
    // A copy, taken after madness began. If pausing recorded the velocities again, it would store
    // those of fighters already held still, and the end of madness would give the wrong ones back.
    const auto held = f.match().speeds;
    f.Press("gamePlayPauseButton");
    f.Press("pauseMenuContinueButton");
    EXPECT_EQ(f.match().speeds, held) << "the velocities madness recorded are the ones it gives back";
    Lobby lobby = LobbyOf(f);
    // Resuming must tell guns from legs: guns fire during madness and come back at once, while
    // legs belong to madness until it ends.
    EXPECT_TRUE(lobby.playerSprays);
    EXPECT_EQ(lobby.botsSpraying, 3);
    EXPECT_FALSE(lobby.playerMoves) << "madness still holds the player in place";
    EXPECT_EQ(lobby.botsMoving, 0) << "and the bots' legs";
    // Held still through madness, the player is an easy target: pinned here so that it sees madness end.
    f.match().PLayerRigid->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    f.Seconds(10.0f);
    ASSERT_FALSE(f.match().getMadBool);
    ASSERT_FALSE(f.match().dead);
    // Read again because the earlier snapshot does not follow the match. With madness over, the
    // legs must be free.
    lobby = LobbyOf(f);
    EXPECT_TRUE(lobby.playerMoves);
    EXPECT_EQ(lobby.botsMoving, 3);
}

TEST(MatchWin, TakesThePickupsOutOfTheArena) {
    MatchFixture f(1);
    f.Open();
    f.StartPlaying();
    auto& generator = *f.scene().FindWithTag("boosterGenerator")->GetComponent<BoosterGenerator>();
    generator.GenerateWaterBooster();
    generator.GenerateSpeedBooster();
    f.Frames(2);
    // Both pickups must be found first, or their absence after the win would prove nothing.
    ASSERT_NE(f.scene().FindWithTag("waterRangeBooster"), nullptr);
    ASSERT_NE(f.scene().FindWithTag("speedUpBooster"), nullptr);
    PlayerPrefs::SetString("0", "");
    f.Drop(0);
    f.Seconds(0.5f);
    ASSERT_TRUE(f.match().gameWinBool);
    f.Frames(1);
    EXPECT_EQ(f.scene().FindWithTag("waterRangeBooster"), nullptr);
    EXPECT_EQ(f.scene().FindWithTag("speedUpBooster"), nullptr);
    // The counts of pickups lying in the arena must go back to 0 along with the pickups
    // themselves.
    EXPECT_EQ(PlayerPrefs::GetInt("waterBoosterCount"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("speedBoosterCount"), 0);
}

TEST(PreMatchMenu, TheLookPickedIsTheLookWornInThatMatch) {
    MatchFixture f(3);
    f.Open();
    f.Frames(3);
    const int before = CharacterManager::Instance->CurrentCharacterIndex();
    f.Press("preMatchNextCharButton");
    f.Press("preMatchNextCharButton");
    const int picked = f.screens().imageIndex;
    f.Press("preMatchPlayButton");
    f.Frames(1);
    const int count = static_cast<int>(CharacterManager::Instance->characters.size());
    // The picked index may run past the list, so it is wrapped by the number of characters: index
    // 5 of 4 characters is look 1. This check also guards the test itself, since with two
    // characters two presses would lead back to the starting look.
    EXPECT_NE(picked % count, before);
    EXPECT_EQ(CharacterManager::Instance->CurrentCharacterIndex(), picked % count);
    engine::GameObject* worn = player_rig::Model(&f.player());
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(f.match().PlayerModel.Get(), worn) << "the controller keeps look-alike bots out by this model";
    for (const auto& bot : f.match().bots) {
        // A bot's look is its child at index 3 and is recognised by tag, so this depends on the
        // order of the children in the bot's template.
        EXPECT_NE(bot->transform().GetChild(3).gameObject().tag, worn->tag)
            << "no bot wears the player's look";
    }
}

TEST(PreMatchMenu, OpensWithTheMainMenusBoosterPicked) {
    struct Case {
        const char* arrival;
        int restart, nextLevel;
        bool kept;
    };
    // The booster choice is seeded alike in all three cases. Only the arrival from the menu keeps
    // it; a restart or a next level has to clear the preference as well as the screen's own flag.
    for (const Case c :
         {Case{"from the menu", 0, 0, true}, Case{"restart", 1, 0, false}, Case{"next level", 0, 1, false}}) {
        SCOPED_TRACE(c.arrival);
        MatchFixture f(2);
        PlayerPrefs::SetInt("waterBoosterSelected", 1);
        PlayerPrefs::SetInt("speedBoosterSelected", 0);
        PlayerPrefs::SetInt("restart", c.restart);
        PlayerPrefs::SetInt("nextLevel", c.nextLevel);
        f.Open();
        f.Frames(1);
        EXPECT_EQ(f.screens().waterBoosterSelected, c.kept);
        EXPECT_EQ(PlayerPrefs::GetInt("waterBoosterSelected"), c.kept ? 1 : 0);
        const engine::Image* mark = f.screens()
                                        .preMatchWaterButton->transform()
                                        .GetChild(0)
                                        .gameObject()
                                        .GetComponent<engine::Image>();
        EXPECT_EQ(mark->enabled(), c.kept) << "the choice shows on the water button";
        if (c.kept) {
            // A fresh arrival does not show the menu in its first frame, so two more pass before
            // play is pressed. The multiplier of 1.7 then shows that the choice reached the gun
            // and not just the menu.
            f.Frames(2);
            f.Press("preMatchPlayButton");
            EXPECT_FLOAT_EQ(f.player().GetComponent<Shoot>()->boosterMultiplier, 1.7f);
        }
    }
}

TEST(SecondChanceOffer, ItsRingDrainsAFifthASecondAndRunsOutAtFiveSeconds) {
    MatchFixture f;
    f.Open();
    f.StartPlaying();
    f.Drop(-1);
    f.Seconds(0.85f); // the fall's effect, then the offer opens
    ASSERT_TRUE(f.PanelShown("secondChancePanel"));
    // At a fifth per second, 2.5 s use up 2.5 × 0.2 = 0.5 of the ring.
    f.Seconds(2.5f);
    EXPECT_NEAR(f.screens().secondChanceTimerImage->fillAmount, 0.5f, 0.02f);
    // 2.5 + 2.35 = 4.85 s since the panel was seen open, so the offer must still stand; the 0.2 s
    // after that make 5.05 s and must close it.
    f.Seconds(2.35f);
    EXPECT_TRUE(f.PanelShown("secondChancePanel")) << "just before 5 s";
    EXPECT_FALSE(f.PanelShown("ScorePanel"));
    f.Seconds(0.2f);
    EXPECT_FALSE(f.PanelShown("secondChancePanel")) << "just after 5 s";
    EXPECT_TRUE(f.PanelShown("ScorePanel"));
}

} // namespace
