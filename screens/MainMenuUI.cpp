// screens/MainMenuUI.cpp: the main menu.
#include "screens/MainMenuUI.h"

#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "game/LevelProgression.h"
#include "game/SavedProgress.h"
#include "screens/Rank.h"
#include "services/AnalyticsControl.h"

namespace {

using engine::PlayerPrefs;

// The portrait index wraps at this count whatever the size of BotModels; ShowPortrait checks the
// real size before it reads a sprite.
constexpr int kPortraits = 20;

void Show(const engine::Ref<engine::GameObject>& panel, bool shown) {
    if (panel) {
        panel->SetActive(shown);
    }
}

// Adds a listener and replaces none, so binding the same button twice would run its handler twice
// per click. A button the scene leaves unset is skipped.
void Bind(const engine::Ref<engine::Button>& button, std::function<void()> handler) {
    if (button) {
        button->onClick.AddListener(std::move(handler));
    }
}

// A button's child 0 is its selection mark.
void ShowMark(const engine::Ref<engine::Button>& button, bool shown) {
    if (button && button->transform().childCount() > 0) {
        button->transform().GetChild(0).gameObject().SetActive(shown);
    }
}

} // namespace

std::string MainMenuUI::ToRoman(int number) {
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::ToRoman(number);
}

void MainMenuUI::Awake() {
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
}

// The menu is not kept across scene loads, so the pointer is cleared here for the next scene's
// menu to claim. A duplicate destroyed in Awake fails the test and leaves the first menu's pointer
// in place.
void MainMenuUI::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

// Brings the store and the screen into step: missing keys get defaults before anything reads them,
// the buttons are bound, then mode, portrait, levels and rank are restored from what is stored.
void MainMenuUI::Start() {
    if (!PlayerPrefs::HasKey(keys::kHomeButtonClicked)) {
        PlayerPrefs::SetInt(keys::kHomeButtonClicked, 0);
    }
    if (!PlayerPrefs::HasKey(keys::kPlayerName)) {
        // Stored at once, so a guest keeps the same number on later visits instead of drawing a
        // new one each time.
        PlayerPrefs::SetString(keys::kPlayerName,
                               "guest" + std::to_string(runtime().random.Range(2000, 3000)));
    }
    const std::string name = PlayerPrefs::GetString(keys::kPlayerName);
    if (playerNameField) {
        playerNameField->text = name;
    }
    if (playerNameText) {
        playerNameText->text = name;
    }

    Bind(mainMenuPlayButton, [this] { MainMenuPlay(); });
    Bind(mainMenuModeButton, [this] { OpenModePanel(); });
    Bind(CloseButton, [this] { CloseModePanel(); });
    Bind(Mode1Button, [this] { SelectMode1(); });
    Bind(Mode2Button, [this] { SelectMode2(); });
    Bind(preMatchPlayButton, [this] { PreMatchMenuPlay(); });
    Bind(preMatchWaterButton, [this] { selectWaterBooster(); });
    Bind(preMatchSpeedButton, [this] { selectSpeedBooster(); });
    Bind(preMatchPreviousCharButton, [this] { PreviousCharImage(); });
    Bind(preMatchNextCharButton, [this] { NextCharImage(); });
    Bind(boosterPanelButton, [this] { openPreMatchMenu(); });

    // A booster choice lasts for one visit to the menu: both the fields and the store are cleared,
    // so an earlier pick does not carry into the next match.
    waterBoosterSelected = false;
    speedBoosterSelected = false;
    PlayerPrefs::SetInt(keys::kWaterBoosterSelected, 0);
    PlayerPrefs::SetInt(keys::kSpeedBoosterSelected, 0);

    // Back from a survive match through the home button keeps survive mode; every other way in is classic.
    if (PlayerPrefs::GetInt(keys::kHomeButtonClicked) != 1 ||
        PlayerPrefs::GetInt(keys::kMode1Selected) == 1) {
        SelectMode1();
    } else {
        SelectMode2();
    }
    // Cleared only after the test above has read it. Left at 1, it would make a later start with
    // survive stored look like another return through the home button.
    PlayerPrefs::SetInt(keys::kHomeButtonClicked, 0);

    if (PlayerPrefs::HasKey(keys::kPreMatchPlayerModel)) {
        imageIndex = PlayerPrefs::GetInt(keys::kPreMatchPlayerModel);
    } else {
        // With nothing stored yet, the last portrait, index 19, is chosen and saved.
        imageIndex = kPortraits - 1;
        PlayerPrefs::SetInt(keys::kPreMatchPlayerModel, imageIndex);
    }
    ShowPortrait();

    if (!PlayerPrefs::HasKey(keys::kLevelClassic)) {
        PlayerPrefs::SetInt(keys::kLevelClassic, 1);
    }
    if (!PlayerPrefs::HasKey(keys::kLevelSurvive)) {
        PlayerPrefs::SetInt(keys::kLevelSurvive, 1);
    }
    // These copies name the level in the analytics events; LoadArenaOfMode reads the store again
    // when it picks the scene.
    levelClassic = PlayableLevel(PlayerPrefs::GetInt(keys::kLevelClassic));
    levelSurvive = PlayableLevel(PlayerPrefs::GetInt(keys::kLevelSurvive));
    // A damaged value is mended in the store too, so every later reader sees the level played.
    PlayerPrefs::SetInt(keys::kLevelClassic, levelClassic);
    PlayerPrefs::SetInt(keys::kLevelSurvive, levelSurvive);

    Show(mainMenuPanel, true);
    Show(preMatchPanel, false);
    setRankBar();
}

void MainMenuUI::ShowPortrait() {
    // A stored index outside the portraits is kept as it is; it simply shows nothing.
    if (preMatchCharImage && imageIndex >= 0 && imageIndex < static_cast<int>(BotModels.size())) {
        preMatchCharImage->sprite = BotModels[static_cast<size_t>(imageIndex)];
    }
}

// Start fills in a guest name only when the key is missing, so an empty name stored here is not
// replaced on the next visit.
void MainMenuUI::StoreName() {
    // Stored as typed; an empty name stays empty.
    PlayerPrefs::SetString(keys::kPlayerName, playerNameField ? playerNameField->text : std::string());
}

void MainMenuUI::LoadArenaOfMode() {
    const char* key = mode1Selected ? keys::kLevelClassic : keys::kLevelSurvive;
    runtime().LoadScene(SceneForSavedLevel(PlayableLevel(PlayerPrefs::GetInt(key)), runtime().random));
}

// The name is stored first, so it is kept even when no mode is chosen and nothing loads. The event
// is logged before the scene change and carries the level of the chosen mode, such as
// level_view_last_7 for classic level 7.
void MainMenuUI::MainMenuPlay() {
    StoreName();
    if (mode1Selected) {
        AnalyticsControl::LogEvent("level_view_last_" + std::to_string(levelClassic));
    } else if (mode2Selected) {
        AnalyticsControl::LogEvent("level_view_survive_" + std::to_string(levelSurvive));
    } else {
        return;
    }
    LoadArenaOfMode();
}

// Starts the same arena as MainMenuPlay but logs no level event.
void MainMenuUI::PreMatchMenuPlay() {
    StoreName();
    if (mode1Selected || mode2Selected) {
        LoadArenaOfMode();
    }
}

void MainMenuUI::OpenModePanel() {
    Show(mainMenuPanel, false);
    Show(modePanel, true);
}

void MainMenuUI::CloseModePanel() {
    Show(modePanel, false);
    Show(mainMenuPanel, true);
}

// Sets both flags and both keys each time, so the two modes exclude each other in memory and in
// the store. LoadArenaOfMode goes by the field, while the next Start goes by the stored key.
void MainMenuUI::SelectMode1() {
    mode1Selected = true;
    mode2Selected = false;
    ShowMark(Mode1Button, true);
    ShowMark(Mode2Button, false);
    PlayerPrefs::SetInt(keys::kMode1Selected, 1);
    PlayerPrefs::SetInt(keys::kMode2Selected, 0);
}

void MainMenuUI::SelectMode2() {
    mode1Selected = false;
    mode2Selected = true;
    ShowMark(Mode1Button, false);
    ShowMark(Mode2Button, true);
    PlayerPrefs::SetInt(keys::kMode1Selected, 0);
    PlayerPrefs::SetInt(keys::kMode2Selected, 1);
}

// Choosing one booster drops the other, so at most one is stored as selected. Pressing the same
// button again keeps the choice; only Start clears it.
void MainMenuUI::selectWaterBooster() {
    waterBoosterSelected = true;
    speedBoosterSelected = false;
    PlayerPrefs::SetInt(keys::kWaterBoosterSelected, 1);
    PlayerPrefs::SetInt(keys::kSpeedBoosterSelected, 0);
}

void MainMenuUI::selectSpeedBooster() {
    speedBoosterSelected = true;
    waterBoosterSelected = false;
    PlayerPrefs::SetInt(keys::kWaterBoosterSelected, 0);
    PlayerPrefs::SetInt(keys::kSpeedBoosterSelected, 1);
}

void MainMenuUI::NextCharImage() {
    // Goes from 19 back to 0; a stored index above 19 also lands on 0.
    imageIndex = imageIndex >= kPortraits - 1 ? 0 : imageIndex + 1;
    ShowPortrait();
    PlayerPrefs::SetInt(keys::kPreMatchPlayerModel, imageIndex);
}

void MainMenuUI::PreviousCharImage() {
    // Goes from 0 to 19; a negative stored index also lands on 19.
    imageIndex = imageIndex <= 0 ? kPortraits - 1 : imageIndex - 1;
    ShowPortrait();
    PlayerPrefs::SetInt(keys::kPreMatchPlayerModel, imageIndex);
}

// Only switches the main panel on and leaves the others as they are, unlike openPreMatchMenu,
// which swaps the two.
void MainMenuUI::openMainMenu() {
    Show(mainMenuPanel, true);
}
void MainMenuUI::closeMainMenu() {
    Show(mainMenuPanel, false);
}
void MainMenuUI::closePreMatchMenu() {
    Show(preMatchPanel, false);
}

void MainMenuUI::openPreMatchMenu() {
    Show(mainMenuPanel, false);
    Show(preMatchPanel, true);
}

// Builds the rank line from the stored medal and degree. Degree counts from 0: with degree 2 the
// medal's name is followed by the numeral for 3, and images 0, 1 and 2 are lit with that medal's
// sprite.
void MainMenuUI::setRankBar() {
    medal = PlayerPrefs::GetInt(keys::kMedal);
    degree = PlayerPrefs::GetInt(keys::kDegree);
    const std::string_view name = MedalName(medal);
    // A medal without a name leaves rankTexxttext as it was, and that text is still the one shown
    // below.
    if (!name.empty()) {
        rankTexxttext = std::string(name);
        // A degree of -1 marks a medal without steps: the name stands alone and no image is lit.
        if (degree != -1) {
            rankTexxttext += " " + ToRoman(degree + 1);
            // Bounded by the images the scene supplies as well as by the degree. Images past the
            // degree are not switched off here, so they keep the state they had.
            for (int i = 0; i <= degree && i < static_cast<int>(rankImages.size()); ++i) {
                if (engine::Image* image = rankImages[static_cast<size_t>(i)].Get()) {
                    image->gameObject().SetActive(true);
                    // A medal beyond the sprite list still lights the image, which keeps the
                    // sprite it already has.
                    if (medal < static_cast<int>(ranks.size())) {
                        image->sprite = ranks[static_cast<size_t>(medal)];
                    }
                }
            }
        }
    }
    if (rankText) {
        rankText->text = rankTexxttext;
    }
}

void MainMenuUI::OnApplicationPause(bool paused) {
    (void)paused;
    // The flag is ignored, so a call for resuming clears the same keys as one for pausing: a
    // restart or next-level mark left in the store does not survive either.
    PlayerPrefs::SetInt(keys::kRestart, 0);
    PlayerPrefs::SetInt(keys::kNextLevel, 0);
}

void MainMenuUI::Fields(engine::FieldWriter& out) const {
    out.Field("mode1Selected", mode1Selected);
    out.Field("mode2Selected", mode2Selected);
    out.Field("waterBoosterSelected", waterBoosterSelected);
    out.Field("speedBoosterSelected", speedBoosterSelected);
    out.Field("levelClassic", levelClassic);
    out.Field("levelSurvive", levelSurvive);
    out.Field("imageIndex", imageIndex);
    out.Field("medal", medal);
    out.Field("degree", degree);
    out.Field("rankTexxttext", rankTexxttext);
}
