// screens/MainMenuUI.h: the main menu (scene 0): the player's name, the mode, each mode's saved level and
// the rank bar; Play loads the arena whose build index is the saved level of the chosen mode. A per-scene
// singleton.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include <string>
#include <vector>

class MainMenuUI final : public engine::Component {
public:
    using Panel = engine::Ref<engine::GameObject>;
    using ButtonRef = engine::Ref<engine::Button>;

    static inline MainMenuUI* Instance = nullptr;

    engine::Ref<engine::Text> rankText;
    // One image per degree of the current medal; images 0 to degree are shown.
    std::vector<engine::Ref<engine::Image>> rankImages;
    // One medal sprite per medal 0..6.
    std::vector<engine::Sprite> ranks;
    bool waterBoosterSelected = false;
    bool speedBoosterSelected = false;
    bool mode1Selected = false;
    bool mode2Selected = false;
    std::vector<engine::Sprite> BotModels;
    Panel mainMenuPanel;
    engine::Ref<engine::Text> playerNameText;
    // The name input field whose text playerNameText shows.
    engine::Ref<engine::InputField> playerNameField;
    ButtonRef mainMenuPlayButton;
    ButtonRef mainMenuModeButton;
    Panel preMatchPanel;
    ButtonRef preMatchPlayButton;
    ButtonRef preMatchWaterButton;
    ButtonRef preMatchSpeedButton;
    engine::Ref<engine::Image> preMatchCharImage;
    ButtonRef preMatchPreviousCharButton;
    ButtonRef preMatchNextCharButton;
    Panel modePanel;
    ButtonRef Mode1Button;
    ButtonRef Mode2Button;
    ButtonRef CloseButton;
    // The scene's control that opens the booster panel.
    ButtonRef boosterPanelButton;
    int levelClassic = 1;
    int levelSurvive = 1;
    int imageIndex = 0;
    int medal = 0;
    int degree = -1;
    std::string rankTexxttext; // the name is kept as tools know it

    void MainMenuPlay();
    void OpenModePanel();
    void CloseModePanel();
    void SelectMode1();
    void SelectMode2();
    void PreMatchMenuPlay();
    void selectWaterBooster();
    void selectSpeedBooster();
    void PreviousCharImage();
    void NextCharImage();
    void openMainMenu();
    void closeMainMenu();
    void openPreMatchMenu();
    void closePreMatchMenu();
    void setRankBar();
    static std::string ToRoman(int number);

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void StoreName();
    void LoadArenaOfMode();
    void ShowPortrait();
};
