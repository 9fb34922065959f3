// tests/screens/MedalPanelsTest.cpp: the medal panel holder (the rank keys it creates, one per process)
// and the home button, from an arena back to the main menu.
#include "screens/MedalPanels.h"

#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "content/MainMenuScene.h"
#include "content/ProcessObjects.h"
#include "screens/MainMenuUI.h"
#include "support/MatchFixture.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using engine::PlayerPrefs;

TEST(MedalPanels, CreateTheMissingRankKeysAndKeepTheStoredOnes) {
    struct Case {
        const char* name;
        std::optional<int> medal, degree; // as stored
        int medalAfter, degreeAfter;
    };
    // An empty optional means the key is not written at all. Each key is filled in on its own:
    // with only medal 2 stored the degree becomes -1 and the medal stays 2, and with only degree 1
    // stored the medal becomes 0 and the degree stays 1.
    for (const Case& c :
         {Case{"empty store", {}, {}, 0, -1}, Case{"both stored", 4, 2, 4, 2},
          Case{"medal only", 2, {}, 2, -1}, Case{"degree only", {}, 1, 0, 1}, Case{"the top", 6, 3, 6, 3}}) {
        SCOPED_TRACE(c.name);
        test::TestRuntime t;
        if (c.medal) {
            PlayerPrefs::SetInt("medal", *c.medal);
        }
        if (c.degree) {
            PlayerPrefs::SetInt("degree", *c.degree);
        }
        // The scene is built from the process objects alone, so no main menu code can be what
        // creates the keys.
        t.Open(0, [](engine::Scene& scene) {
            content::EnsureProcessObjects(scene);
            return true;
        });
        // Reading with 1000 as the fallback makes a key that was never created fail the
        // comparison, even where 0 is expected.
        EXPECT_EQ(PlayerPrefs::GetInt("medal", 1000), c.medalAfter);
        EXPECT_EQ(PlayerPrefs::GetInt("degree", 1000), c.degreeAfter);
    }
}

TEST(MedalPanels, OneHolderPerProcessOutlivesEveryScene) {
    test::TestRuntime t;
    t.Open(0, [](engine::Scene& scene) {
        content::EnsureProcessObjects(scene);
        return true;
    });
    // Kept to compare identity after the load: the same holder must still be the instance, not a
    // new one with equal contents.
    MedalPanels* first = MedalPanels::Instance;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->medalPanels.size(), 7u) << "one panel per medal";
    // Deleted after the first holder has created it. If any holder ran its key setup again during
    // the load, the key would come back and the HasKey check below would fail.
    PlayerPrefs::DeleteKey("degree");
    // A Ref and not a plain pointer, because it tests false once its object is destroyed. The
    // scene builder fills it by reference, so it has to be declared out here, where it outlives
    // the load.
    engine::Ref<engine::GameObject> copy;
    t.runtime.RegisterScene(1, "withACopy", [&copy](engine::Scene& scene) {
        // Calling this again for a second scene must leave the first holder in place. The copy
        // added next goes round it, so that the component itself has to deal with a second holder.
        content::EnsureProcessObjects(scene);
        copy = &scene.CreateObject("MedalCanvasCopy");
        copy->AddComponent<MedalPanels>();
        return true;
    });
    t.runtime.LoadScene(1);
    t.Frames(2);
    EXPECT_EQ(MedalPanels::Instance, first);
    EXPECT_FALSE(copy) << "the second holder destroys itself";
    EXPECT_FALSE(PlayerPrefs::HasKey("degree")) << "and touches no key";
    for (const auto& panel : first->medalPanels) {
        EXPECT_TRUE(panel) << "the panels came through the load";
    }
}

TEST(HomeButton, GoesToTheMenuAtNormalSpeedKeepingSurviveMode) {
    struct Case {
        const char* name;
        bool survive;
        const char* button;
    };
    for (const Case c :
         {Case{"classic, paused", false, "pauseHomeButton"}, Case{"survive, paused", true, "pauseHomeButton"},
          Case{"survive, before the match", true, "preMatchHomeButton"},
          Case{"survive, on the result card", true, "scoreHomeButton"},
          Case{"classic, on the result card", false, "scoreHomeButton"}}) {
        SCOPED_TRACE(c.name);
        test::MatchFixture f(1);
        // The home button loads scene 0, so the real main menu has to be registered there next to
        // the fixture's arena.
        f.runtime().RegisterScene(0, "MainMenu", content::BuildMainMenuScene);
        // Exactly one of the two mode keys is 1, and both are set before the arena opens.
        PlayerPrefs::SetInt("mode1Selected", c.survive ? 0 : 1);
        PlayerPrefs::SetInt("mode2Selected", c.survive ? 1 : 0);
        f.Open();
        f.Frames(3);
        const std::string button = c.button;
        // How many listeners the button's click has; the pause and result cards are still hidden here.
        const auto listeners = [&f, &button] {
            // Starts at -1 so that a button that does not exist differs from one with no
            // listeners, which gives 0. The search goes by name and reaches objects whose panels
            // are still hidden.
            int count = -1;
            f.scene().ForEachObject([&](engine::GameObject& object) {
                if (object.name == button) {
                    count = object.GetComponent<engine::Button>()->onClick.listenerCount();
                }
            });
            return count;
        };
        EXPECT_EQ(listeners(), 1) << "bound as it is made, before its panel first shows";
        if (button == "pauseHomeButton") {
            // Pausing sets the time scale to 0, which would leave the menu frozen if the home
            // button did not put it back to 1. The pre-match case takes neither branch, as its
            // panel is already open.
            f.StartPlaying();
            f.Press("gamePlayPauseButton");
            ASSERT_EQ(f.runtime().time.timeScale(), 0.0f);
            // Pressed before another frame runs: the button works the moment its panel shows.
        } else if (button == "scoreHomeButton") {
            f.StartPlaying();
            f.Drop(-1);
            // The second-chance offer runs out into the result card; pressed in the frame it opens.
            for (int frame = 0; frame < 60 * 8 && !f.PanelShown("ScorePanel"); ++frame) {
                // Single frames, so that the loop ends in the frame the card opens; at most 480
                // are run, and the ASSERT below fails if the card never came.
                f.Frames(1);
            }
            ASSERT_TRUE(f.PanelShown("ScorePanel"));
        }
        EXPECT_EQ(listeners(), 1) << "bound once, however often its panel shows";
        f.Press(c.button);
        // The time scale and the flag are read before another frame runs, so the press itself must
        // set them. The menu uses the flag up later, as the check for 0 further down shows.
        EXPECT_EQ(f.runtime().time.timeScale(), 1.0f);
        EXPECT_EQ(PlayerPrefs::GetInt("homeButtonClicked"), 1);
        f.Frames(2);
        ASSERT_EQ(f.runtime().activeSceneIndex(), 0);
        ASSERT_NE(MainMenuUI::Instance, nullptr);
        // Survive lasts only because of the flag set by the press: a menu that starts with
        // homeButtonClicked at 0 goes back to classic whatever the mode keys say.
        EXPECT_EQ(MainMenuUI::Instance->mode2Selected, c.survive);
        EXPECT_EQ(MainMenuUI::Instance->mode1Selected, !c.survive);
        EXPECT_EQ(PlayerPrefs::GetInt("mode2Selected"), c.survive ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetInt("homeButtonClicked"), 0) << "the way back counts once";
        const float before = f.runtime().time.time();
        f.Frames(6);
        // Both times are read after the menu has loaded, so they differ only if the clock really
        // runs there.
        EXPECT_GT(f.runtime().time.time(), before) << "the menu's time runs";
    }
}

} // namespace
