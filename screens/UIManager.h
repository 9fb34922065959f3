// screens/UIManager.h: the in-match screen controller. It owns the panels a player sees during a match
// (pre-match menu, restart panel, countdown, kill counter, joined feed, pause, second chance, result
// screen, rating menu), shows and hides them for the match controller and forwards every button press to
// it. It holds no rules. A per-scene singleton.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include "game/Family.h"
#include "screens/KnockOutFeed.h"

#include <string>
#include <vector>

class MatchActions;

template <class Family>
class UIManagerT : public engine::Component {
public:
    using Panel = engine::Ref<engine::GameObject>;
    using ButtonRef = engine::Ref<engine::Button>;
    using TextRef = engine::Ref<engine::Text>;
    using ImageRef = engine::Ref<engine::Image>;

    static inline UIManagerT* Instance = nullptr;

    bool waterBoosterSelected = false;
    bool speedBoosterSelected = false;
    // Character portraits for the carousel; 0 to 19 are used.
    std::vector<engine::Sprite> BotModels;
    // Child 0: a text with the charge ("n/15"); child 1: the full-charge effect; child 2: the charging
    // effect. It carries an animator with the state "PowerButtonAnim".
    ButtonRef PowerUpFor15KillButton;
    Panel afterIntAdPanel;
    ButtonRef adterIntContinueButton; // the name is kept as the scenes and tools know it
    Panel ScorePanel;
    ButtonRef scorePanelRestartGameButton;
    ButtonRef scorePanelNextLevelButton;
    Panel killedByPanel;
    TextRef killedByText;
    Panel rankPanel;
    TextRef rankText;
    Panel levelClearedPanel;
    TextRef killCountText;
    Panel KingPanel;
    TextRef CongratsText;
    TextRef NameText;
    Panel mainMenuPanel;
    TextRef MainMenuLevelText;
    TextRef preMatchLevelText; // the pre-match card's level and mode line
    ButtonRef mainMenuPlayButton;
    Panel KillCounterTopPanel;
    TextRef KillText;
    TextRef gamePlayLevelText;
    ButtonRef gamePlayPauseButton;
    Panel killTextPanel;
    Panel timeLoadingBar;
    ImageRef timeBarImage;
    Panel timePanel;
    TextRef timeText;
    Panel timeCounterPanel;
    TextRef timerText;
    Panel namePanel;
    TextRef nameText;
    Panel pausePanel;
    ButtonRef pauseMenuRestartButton;
    ButtonRef pauseMenuContinueButton;
    Panel DragToMovePanel;
    Panel preMatchPanel;
    ButtonRef preMatchPlayButton;
    ButtonRef preMatchWaterButton;
    ButtonRef preMatchSpeedButton;
    ImageRef preMatchCharImage;
    ButtonRef preMatchPreviousCharButton;
    ButtonRef preMatchNextCharButton;
    Panel secondChancePanel;
    ImageRef secondChanceTimerImage;
    ButtonRef secondChanceButton;
    ButtonRef secondChanceContinueButton;
    ButtonRef secondChanceRestartButton;
    Panel IndicatorPanel;
    Panel RatePanel;
    ButtonRef RateButton;      // optional
    ButtonRef RateCloseButton; // optional
    int imageIndex = 0;
    // The knock-out pop, kill feed, shake and madness's aura, banners and ring; optional.
    engine::Ref<KnockOutFeed> feedback;

    // Panel operations.
    void openMainMenu();
    void closeMainMenu();
    void openKillCounterPanel();
    void closeKillCounterPanel();
    void openTimeCounterPanel();
    void closeTimeCounterPanel();
    void openPauseMenu();
    void closePauseMenu();
    void openDragToMovePanel();
    void closeDragToMovePanel();
    void openPreMatchMenu();
    void closePreMatchMenu();
    void openSecondChanceMenu();
    void closeSecondChanceMenu();
    void openSecondChanceContinue();
    void openAfterIntAdPanel();
    void openGameWinMenu();
    void closeGameWinMenu();
    void openGameLoseMenu();
    void closeGameLoseMenu();
    void openRateMenu();
    void openGameWinMenuCloseRateMenu();

    // Button handlers.
    void StartGameAfterIntAd();
    void ScorePanelRestart();
    void ScorePanelNextLevel();
    void MainMenuPlay();
    void GamePlayPause();
    void PauseMenuRestart();
    void PauseMenuContinue();
    void PreMatchMenuPlay();
    void selectWaterBooster();
    void selectSpeedBooster();
    void PreviousCharImage();
    void NextCharImage();
    void SecondChance();
    void SecondChanceContinue();
    void GetMad();
    // The madness button's face: interactable and glowing when charged, its charging effect otherwise.
    void ShowMadnessButton(bool charged);
    // The face as above, pulsing once it is charged.
    void ShowMadnessCharged(bool charged);
    // At arrival: interactable and pulsing when the saved charge is full; the face is left as it is.
    void ArmMadnessButton(bool charged);
    // Madness has started: the pulse stops and the face turns plain white.
    void ShowMadnessStarted();
    void ShowMadnessCharge(int charge);
    // Feedback only: none of these changes a panel the match opens or closes.
    void ShowKnockOut(const std::string& line, const std::string& victim, const glm::vec3& where, bool shake);
    void ShowBanner(const std::string& text);
    void ShowMadnessAura(engine::GameObject* player);
    // The share of madness time left on the madness button; below 0 hides the ring.
    void ShowMadnessTimeLeft(float share);

    // Read-outs the match controller keeps up to date.
    void ShowLevel(int level);
    // The survive clock's text and how much of its bar has run.
    void ShowSurviveClock(const std::string& text, float filled);
    void ShowCountdown(const std::string& text);
    void ShowFeed(const std::string& text);
    void ShowFeedPanel(bool shown);
    void ShowKillCounter(const std::string& text);
    void ShowIndicators(bool shown);
    void DrainSecondChanceRing(float amount);
    void ShowLoseLabels(int kills, int rank, const std::string& killer);
    void ShowWinKills(int kills);

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowPortrait();
    // The end-of-match menus and the second chance open over a clear match: no feed line under them.
    void ClearFeedback();
    // The pre-match booster buttons' marks show the current choice.
    void ShowBoosterMarks();
    void PulseMadnessButton();

    MatchActions* manager = nullptr;
};

class UIManager final : public UIManagerT<Family0> {};
class UIManager1 final : public UIManagerT<Family1> {};
class UIManager2 final : public UIManagerT<Family2> {};

// The screens an arena of the family adds: its given final type, so that a pointer to it is one.
template <class Family>
struct ScreensOf;
template <>
struct ScreensOf<Family0> {
    using type = UIManager;
};
template <>
struct ScreensOf<Family1> {
    using type = UIManager1;
};
template <>
struct ScreensOf<Family2> {
    using type = UIManager2;
};
