// tests/screens/MainMenuTest.cpp: the main menu (scene 0) built in this process with the game's own
// builder: the keys a first start creates, what a later start keeps, and the rank bar.
#include "engine/prefs.h"
#include "engine/ui.h"

#include "content/CharacterArt.h"
#include "content/MainMenuScene.h"
#include "screens/MainMenuUI.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>

namespace {

using engine::PlayerPrefs;

// A runtime with an empty store; Open shows the main menu on the store as the test left it.
struct MainMenu {
    // Keys that the menu should find must be written after the MainMenu is made and before this
    // call. The two frames let the menu's objects start before a test reads them.
    void Open() {
        t.Open(0, content::BuildMainMenuScene);
        t.Frames(2);
    }
    // Valid only after Open, because the instance is dereferenced without a check.
    MainMenuUI& menu() { return *MainMenuUI::Instance; }
    // Whether a mode button's mark (its child 0) shows.
    bool Marked(const engine::Ref<engine::Button>& button) {
        return button->transform().GetChild(0).gameObject().activeSelf();
    }
    // Objects without a Text component are passed over even if the name fits. If several labels
    // share the name the last one visited wins, and if none has it the result is empty.
    std::string TextOf(const std::string& name) {
        std::string text;
        t.scene().ForEachObject([&](const engine::GameObject& object) {
            if (const auto* label = object.GetComponent<engine::Text>(); label && object.name == name) {
                text = label->text;
            }
        });
        return text;
    }

    test::TestRuntime t;
};

TEST(MainMenuStart, AFirstStartCreatesEveryFirstRunKeyAndSelectsClassic) {
    MainMenu m;
    m.Open();
    const std::pair<const char*, int> created[] = {{"mode1Selected", 1},
                                                   {"mode2Selected", 0},
                                                   {"levelClassic", 1},
                                                   {"levelSurvive", 1},
                                                   {"preMatchPlayerModel", 19},
                                                   {"waterBoosterSelected", 0},
                                                   {"speedBoosterSelected", 0},
                                                   {"homeButtonClicked", 0},
                                                   {"medal", 0},
                                                   {"degree", -1}};
    for (const auto& [key, value] : created) {
        EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
        // The fallback of 1000 is a value that no key here should have, so a missing key cannot
        // pass for a stored 0 or -1.
        EXPECT_EQ(PlayerPrefs::GetInt(key, 1000), value) << key;
    }
    const std::string name = PlayerPrefs::GetString("playername");
    // regex_match has to match the whole name, so only "guest2" followed by exactly three digits
    // passes, from guest2000 to guest2999.
    EXPECT_TRUE(std::regex_match(name, std::regex("guest2[0-9]{3}"))) << name;
    EXPECT_EQ(m.menu().playerNameField->text, name);
    EXPECT_EQ(m.menu().playerNameText->text, name);

    EXPECT_TRUE(m.menu().mode1Selected);
    EXPECT_FALSE(m.menu().mode2Selected);
    EXPECT_TRUE(m.Marked(m.menu().Mode1Button));
    EXPECT_FALSE(m.Marked(m.menu().Mode2Button));
    EXPECT_EQ(m.TextOf("LevelText"), "LEVEL 1");
    // The picture must follow the key just created: preMatchPlayerModel starts at 19, so the menu
    // shows the portrait at index 19 of the character list.
    EXPECT_EQ(m.menu().preMatchCharImage->sprite.name(), content::Characters()[19].portrait.name());
    EXPECT_EQ(m.menu().rankText->text, "Bronze") << "no rank earned yet, so no numeral";
}

TEST(MainMenuStart, ALaterStartKeepsTheStoreButClearsTheBoosterChoice) {
    struct Case {
        const char* name;
        int classicSaved, surviveSaved; // the mode keys as stored
    };
    // Survive stays chosen only on the way back through the home button.
    for (const Case c : {Case{"classic stored", 1, 0}, Case{"survive stored", 0, 1}}) {
        SCOPED_TRACE(c.name);
        MainMenu m;
        // homeButtonClicked is 0 in both cases, so this is a plain start. In "survive stored" the
        // menu must turn mode 2 off again and mode 1 on, both in its own flags and in the store.
        for (const auto& [key, value] : {std::pair{"mode1Selected", c.classicSaved},
                                         {"mode2Selected", c.surviveSaved},
                                         {"homeButtonClicked", 0},
                                         {"levelClassic", 7},
                                         {"levelSurvive", 3},
                                         {"preMatchPlayerModel", 4},
                                         {"waterBoosterSelected", 1},
                                         {"speedBoosterSelected", 1}}) {
            PlayerPrefs::SetInt(key, value);
        }
        PlayerPrefs::SetString("playername", "Ada");
        m.Open();
        EXPECT_EQ(PlayerPrefs::GetString("playername"), "Ada");
        EXPECT_EQ(m.menu().playerNameText->text, "Ada");
        EXPECT_EQ(PlayerPrefs::GetInt("levelClassic"), 7);
        EXPECT_EQ(PlayerPrefs::GetInt("levelSurvive"), 3);
        // The two levels are stored as different numbers, 7 and 3, so the label tells which mode's
        // level was read. It must be 7 even when survive was the stored mode.
        EXPECT_EQ(m.TextOf("LevelText"), "LEVEL 7") << "classic's level";
        EXPECT_EQ(PlayerPrefs::GetInt("preMatchPlayerModel"), 4);
        EXPECT_EQ(m.menu().preMatchCharImage->sprite.name(), content::Characters()[4].portrait.name());
        // The boosters were stored as 1, so a 0 here shows that the start cleared them while the
        // name, levels and character beside them were kept.
        EXPECT_EQ(PlayerPrefs::GetInt("waterBoosterSelected"), 0);
        EXPECT_EQ(PlayerPrefs::GetInt("speedBoosterSelected"), 0);
        EXPECT_TRUE(m.menu().mode1Selected);
        EXPECT_EQ(PlayerPrefs::GetInt("mode1Selected"), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("mode2Selected"), 0);
    }
}

TEST(MainMenuRankBar, NamesTheRankAndShowsOneMedalPerDegree) {
    struct Case {
        int medal, degree;
        const char* line;
    };
    // The degree counts from 0 and the numeral from 1: medal 3 with degree 2 reads "Platin III".
    // Degree -1 means that no step has been earned, which leaves the medal name without a numeral.
    for (const Case c : {Case{0, -1, "Bronze"}, Case{0, 0, "Bronze I"}, Case{3, 2, "Platin III"},
                         Case{6, 3, "Challenge IV"}}) {
        SCOPED_TRACE(c.line);
        MainMenu m;
        PlayerPrefs::SetInt("medal", c.medal);
        PlayerPrefs::SetInt("degree", c.degree);
        m.Open();
        EXPECT_EQ(m.menu().rankText->text, c.line);
        // Fatal because the loop below indexes four images without checking the size again.
        ASSERT_EQ(m.menu().rankImages.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const engine::Image& image = *m.menu().rankImages[static_cast<size_t>(i)];
            // With degree 2, images 0, 1 and 2 show and image 3 is hidden; with degree -1 even
            // image 0 fails the comparison, so none shows.
            const bool shown = i <= c.degree;
            EXPECT_EQ(image.gameObject().activeSelf(), shown) << "image " << i;
            if (shown) {
                // Each shown image carries the sprite of the current medal; the degree changes
                // only how many show. Hidden images may hold any sprite, so theirs is not checked.
                EXPECT_EQ(image.sprite.name(), content::MedalSprites()[static_cast<size_t>(c.medal)].name());
            }
        }
    }
}

// The mode choice and the look & boost panel shade the menu under them, the settings gear included: a tap
// there must not open settings over the panel being chosen in.
TEST(MainMenuPanels, AnOpenChooserCoversTheSettingsGear) {
    for (const char* opener : {"mainMenuModeButton", "boosterPanelButton"}) {
        SCOPED_TRACE(opener);
        MainMenu m;
        m.Open();
        auto& ui = m.t.runtime.Get<engine::UiSystem>();
        ASSERT_EQ(ui.PressButton(opener), engine::PressResult::Clicked);
        // The chooser gets two frames to come up before the gear is pressed beneath it.
        m.t.Frames(2);
        EXPECT_EQ(ui.PressButton("settingsButton"), engine::PressResult::Covered);
    }
    // A new menu with no chooser open. Without this check, a gear that was covered all the time
    // would also pass the loop above.
    MainMenu m;
    m.Open();
    EXPECT_EQ(m.t.runtime.Get<engine::UiSystem>().PressButton("settingsButton"), engine::PressResult::Clicked)
        << "the gear works from the menu itself";
}

} // namespace
