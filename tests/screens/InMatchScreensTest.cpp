// tests/screens/InMatchScreensTest.cpp: the in-match screens in a real arena: the pre-match booster
// choice and character carousel, the madness button's face at a saved charge, and the result card's win
// and lose menus, and the countdown's last word as play begins.
#include "engine/animation.h"
#include "engine/prefs.h"
#include "engine/ui.h"

#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "content/CharacterArt.h"
#include "match/GameManager.h"
#include "screens/UIManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::PlayerPrefs;
using test::MatchFixture;

// Children are found by position, so the order in which the scene builder adds them matters: on
// the madness button, child 0 is the label, child 1 the full-charge look and child 2 the charging
// look.
engine::GameObject& ChildOf(const engine::Component& parent, int index) {
    return parent.transform().GetChild(index).gameObject();
}

// The pre-match menu of a fresh arrival, open.
void OpenPreMatch(MatchFixture& f) {
    f.Open();
    f.Frames(3);
    // A failed ASSERT returns from this helper only; the test that called it carries on.
    ASSERT_TRUE(f.PanelShown("preMatchPanel"));
}

TEST(PreMatchBoosters, ATapTogglesItsBoosterAndDropsTheOther) {
    struct Case {
        const char* taps; // w: the water button, s: the speed button
        bool water, speed;
    };
    // In "wsw" the first tap selects water, the second swaps it for speed and the third swaps
    // back, so only water is left. "ww" and "ss" end with neither, since a second tap on the same
    // button clears its choice.
    for (const Case c : {Case{"w", true, false}, Case{"ww", false, false}, Case{"ss", false, false},
                         Case{"ws", false, true}, Case{"sw", true, false}, Case{"wsw", true, false}}) {
        SCOPED_TRACE(c.taps);
        MatchFixture f(1);
        OpenPreMatch(f);
        for (const char tap : std::string_view(c.taps)) {
            f.Press(tap == 'w' ? "preMatchWaterButton" : "preMatchSpeedButton");
        }
        UIManager& screens = f.screens();
        EXPECT_EQ(screens.waterBoosterSelected, c.water);
        EXPECT_EQ(screens.speedBoosterSelected, c.speed);
        // The choice is held twice, in the screen's flags and in the store, and each tap has to
        // keep the two in step.
        EXPECT_EQ(PlayerPrefs::GetInt("waterBoosterSelected"), c.water ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetInt("speedBoosterSelected"), c.speed ? 1 : 0);
        // The marks: the water button's child 0, the speed button's child 1.
        EXPECT_EQ(ChildOf(*screens.preMatchWaterButton, 0).GetComponent<engine::Image>()->enabled(), c.water);
        EXPECT_EQ(ChildOf(*screens.preMatchSpeedButton, 1).GetComponent<engine::Image>()->enabled(), c.speed);
        // The match starts with the booster the marks show, and only that one.
        f.Press("preMatchPlayButton");
        // A selected booster gives 1.7 and an unselected one 1.0. After "ww" both multipliers must
        // be 1.0, which shows that a cleared choice leaves nothing behind when play is pressed.
        EXPECT_FLOAT_EQ(f.player().GetComponent<Shoot>()->boosterMultiplier, c.water ? 1.7f : 1.0f);
        EXPECT_FLOAT_EQ(f.player().GetComponent<MoveSpinner>()->boosterMultiplier, c.speed ? 1.7f : 1.0f);
    }
}

TEST(PreMatchCarousel, StepsThroughTwentyPicturesWrappingAtBothEnds) {
    struct Case {
        int stored;
        const char* button;
        int shown;
    };
    // Both buttons are tried from both ends of the list: previous from 0 wraps to 19 and next from
    // 19 wraps to 0, while next from 0 and previous from 19 take a plain step.
    const Case cases[] = {{0, "preMatchPreviousCharButton", 19},
                          {19, "preMatchNextCharButton", 0},
                          {0, "preMatchNextCharButton", 1},
                          {19, "preMatchPreviousCharButton", 18}};
    // The cases index this list with values up to 19, so it must hold at least twenty characters.
    const auto& characters = content::Characters();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + c.button);
        MatchFixture f(1);
        // The pick has to be stored before the pre-match menu opens, since the carousel takes its
        // starting index from this key. A step then writes the new index back to the same key, as
        // the last check of the loop shows.
        PlayerPrefs::SetInt("preMatchPlayerModel", c.stored);
        OpenPreMatch(f);
        UIManager& screens = f.screens();
        EXPECT_EQ(screens.imageIndex, c.stored) << "the carousel opens on the last pick";
        EXPECT_EQ(screens.preMatchCharImage->sprite.name(), characters[c.stored].portrait.name());
        f.Press(c.button);
        EXPECT_EQ(screens.imageIndex, c.shown);
        EXPECT_EQ(screens.preMatchCharImage->sprite.name(), characters[c.shown].portrait.name());
        EXPECT_EQ(PlayerPrefs::GetInt("preMatchPlayerModel"), c.shown);
    }
}

TEST(MadnessButton, ShowsTheSavedChargeAndIsLiveOnlyWhenFull) {
    struct Case {
        int charge;
        const char* label;
        bool full;
    };
    // A charge of 3 reads "3/15" and leaves the button dead with the charging look; 15 reads
    // "15/15", makes it live and starts the pulse. The label, the two looks and the animator must
    // all agree on the same charge.
    for (const Case c : {Case{0, "0/15", false}, Case{3, "3/15", false}, Case{15, "15/15", true}}) {
        SCOPED_TRACE(c.charge);
        MatchFixture f(1);
        PlayerPrefs::SetInt("killCountFor15KillBooster", c.charge);
        OpenPreMatch(f);
        // At arrival and again once the match is in play.
        for (const char* when : {"arrival", "play"}) {
            SCOPED_TRACE(when);
            if (std::string_view(when) == "play") {
                // Play starts only in the second pass, in the arena the first pass has already
                // checked, so a charge lost or redrawn wrongly at the start of play shows up under
                // the "play" trace.
                f.StartPlaying();
            }
            const engine::Button& button = *f.screens().PowerUpFor15KillButton;
            EXPECT_EQ(ChildOf(button, 0).GetComponent<engine::Text>()->text, c.label);
            EXPECT_EQ(button.interactable, c.full);
            EXPECT_EQ(ChildOf(button, 1).activeSelf(), c.full) << "the full-charge look";
            EXPECT_EQ(ChildOf(button, 2).activeSelf(), !c.full) << "the charging look";
            EXPECT_EQ(button.GetComponent<engine::Animator>()->enabled(), c.full) << "it pulses when full";
        }
    }
}

TEST(ScorePanel, TheWinAndLoseMenusShowOppositeParts) {
    // Opened fresh and over each other, in either order.
    const std::vector<std::vector<bool>> sequences = {{true, false, true}, {false, true, false}};
    // In win, lose, win the second and third openings come on top of the menu before. Each menu
    // must therefore hide the other's parts as well as show its own, and the reverse order checks
    // the same from the lose side.
    for (const std::vector<bool>& wins : sequences) {
        SCOPED_TRACE(wins.front() ? "win first" : "lose first");
        MatchFixture f(1);
        OpenPreMatch(f);
        UIManager& screens = f.screens();
        // The object pointers are taken once, before any menu opens, so the test relies on the
        // menus switching these same objects on and off and not replacing them.
        struct Part {
            const char* name;
            const engine::GameObject* object;
            bool onWin;
        };
        const Part parts[] = {
            {"scorePanelNextLevelButton", &screens.scorePanelNextLevelButton->gameObject(), true},
            {"levelClearedPanel", screens.levelClearedPanel.Get(), true},
            {"KingPanel", screens.KingPanel.Get(), true},
            {"scorePanelRestartGameButton", &screens.scorePanelRestartGameButton->gameObject(), false},
            {"killedByPanel", screens.killedByPanel.Get(), false},
            {"killedByText", &screens.killedByText->gameObject(), false},
            {"rankPanel", screens.rankPanel.Get(), false},
            {"rankText", &screens.rankText->gameObject(), false},
        };
        for (const bool win : wins) {
            SCOPED_TRACE(win ? "win menu" : "lose menu");
            if (win) {
                screens.openGameWinMenu();
            } else {
                screens.openGameLoseMenu();
            }
            EXPECT_TRUE(screens.ScorePanel->activeSelf());
            EXPECT_TRUE(screens.killCountText->gameObject().activeSelf()) << "both show the knock-outs";
            for (const Part& part : parts) {
                // The part's own flag must equal "belongs to this menu". For rankPanel, onWin is
                // false: in the lose menu false == false expects it on, in the win menu false ==
                // true expects it off.
                EXPECT_EQ(part.object->activeSelf(), part.onWin == win) << part.name;
            }
        }
    }
}

// An object under a hidden parent does not count as shown, because the whole chain above it must
// be active. One active match is enough when several objects share the name, and a name that is
// not in the scene gives false.
bool Shown(MatchFixture& f, const std::string& name) {
    bool shown = false;
    f.scene().ForEachObject([&](const engine::GameObject& object) {
        shown = shown || (object.name == name && object.activeInHierarchy());
    });
    return shown;
}

// The frame play begins, the joined feed's "Lobby Full!" is gone and "Go!" is up; a moment later "Go!" is
// gone too. At the first start and at a revival's countdown alike.
TEST(Countdown, LobbyFullLeavesAndGoShowsAsPlayBegins) {
    for (const bool revival : {false, true}) {
        SCOPED_TRACE(revival ? "after a revival" : "the first start");
        MatchFixture f(3);
        f.Open();
        f.Frames(2);
        f.Press("preMatchPlayButton");
        if (revival) {
            // The revival pass first plays through the opening countdown, then takes the fall and
            // waits for the second-chance offer. RewardedWatched accepts it, so the loop below
            // watches the countdown that follows the revival.
            f.Seconds(3.1f);
            f.Drop(-1);
            f.Seconds(0.9f);
            ASSERT_TRUE(f.PanelShown("secondChancePanel"));
            f.match().RewardedWatched();
        }
        bool feedSeen = false;
        int frames = 0;
        // One frame at a time, so that the loop stops on the very frame play begins and the checks
        // below see that frame. The limit of 60 * 5 = 300 frames turns a countdown that never ends
        // into a failed ASSERT instead of a hang.
        while (!f.match().playing && frames < 60 * 5) {
            f.Frames(1);
            ++frames;
            feedSeen = feedSeen || f.PanelShown("namePanel");
        }
        ASSERT_TRUE(f.match().playing);
        // The feed has to appear only before the first start. After a revival it may stay away,
        // but in both passes it must be gone once play begins.
        if (!revival) {
            EXPECT_TRUE(feedSeen) << "the lobby joined in the feed during the countdown";
        }
        EXPECT_FALSE(f.PanelShown("namePanel"));
        EXPECT_TRUE(Shown(f, "GoPop"));
        EXPECT_EQ(f.TextOf("GoPop"), "Go!");
        f.Seconds(1.0f);
        EXPECT_FALSE(Shown(f, "GoPop"));
    }
}

} // namespace
