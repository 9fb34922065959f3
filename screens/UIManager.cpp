// screens/UIManager.cpp: the in-match screens' operations and button handlers.
#include "screens/UIManager.h"

#include "engine/animation.h"
#include "engine/prefs.h"
#include "engine/render.h"

#include "game/SavedProgress.h"
#include "screens/Congrats.h"
#include "screens/MatchActions.h"

namespace {

// The length of the cycle that NextCharImage and PreviousCharImage step through, giving indices 0
// to 19. It is separate from the size of BotModels, which ShowPortrait checks for itself.
constexpr int kPortraits = 20;

// A panel that is not set in the scene is skipped, so the screens' methods can list their panels
// without testing each one.
void Show(const engine::Ref<engine::GameObject>& panel, bool shown) {
    if (panel) {
        panel->SetActive(shown);
    }
}

// Switches the widget's whole object rather than the component alone, so what hangs below it goes
// with it.
template <class T>
void ShowWidget(const engine::Ref<T>& widget, bool shown) {
    if (widget) {
        widget->gameObject().SetActive(shown);
    }
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (text) {
        text->text = value;
    }
}

// Child `index`'s image of a button, where the booster choice shows its mark.
engine::Image* Mark(const engine::Ref<engine::Button>& button, int index) {
    // The child must exist before GetChild is called: index 1 needs at least two children. Callers
    // get null for an unset button too, and have to test for it.
    if (!button || button->transform().childCount() <= index) {
        return nullptr;
    }
    return button->transform().GetChild(index).gameObject().GetComponent<engine::Image>();
}

// Adds a listener and removes none, so binding the same button twice would run its handler twice
// per click. Start is the place that calls it here.
void Bind(const engine::Ref<engine::Button>& button, std::function<void()> handler) {
    if (button) {
        button->onClick.AddListener(std::move(handler));
    }
}

} // namespace

template <class Family>
void UIManagerT<Family>::Awake() {
    // A second instance removes its own object and returns at once, because nothing of this
    // component may be touched after DestroyImmediate. The first instance stays registered.
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
}

template <class Family>
void UIManagerT<Family>::OnDestroy() {
    // A duplicate destroyed by Awake also ends up here; the comparison stops it from clearing the
    // pointer to the instance that remains.
    if (Instance == this) {
        Instance = nullptr;
    }
}

// Finds the scene objects first, then binds the buttons, then settles the booster choice. The
// order matters where a lookup fills a reference that a later step uses.
template <class Family>
void UIManagerT<Family>::Start() {
    // The emptiness test also guards the random pick, which would otherwise index into an empty
    // list.
    if (Congrats::Instance && !Congrats::Instance->congrats.empty() && CongratsText) {
        const auto& words = Congrats::Instance->congrats;
        CongratsText->text =
            words[static_cast<size_t>(runtime().random.Range(0, static_cast<int>(words.size())))];
    }
    SetText(NameText, "<color=white>#1</color> " + engine::PlayerPrefs::GetString(keys::kPlayerName));
    // The reference already held is kept when no object carries the tag.
    if (engine::GameObject* indicators = scene().FindWithTag("indicatorpanel")) {
        IndicatorPanel = indicators;
    }
    // The restart button is the panel's fourth child, hence more than 3 children. It has to be
    // looked up before the Bind calls below, as Bind skips an unset button for good.
    if (secondChancePanel && secondChancePanel->transform().childCount() > 3) {
        secondChanceRestartButton =
            secondChancePanel->transform().GetChild(3).gameObject().GetComponent<engine::Button>();
    }
    if (!engine::PlayerPrefs::HasKey(keys::kKillCountFor15KillBooster)) {
        engine::PlayerPrefs::SetInt(keys::kKillCountFor15KillBooster, 0);
    }
    // Below full charge the label shows the count; at or above it the label is left alone and only
    // the button's look changes.
    const int charge = engine::PlayerPrefs::GetInt(keys::kKillCountFor15KillBooster);
    if (charge < keys::kFullMadnessCharge) {
        ShowMadnessCharge(charge);
    }
    ShowMadnessButton(charge >= keys::kFullMadnessCharge);

    // Looked up by interface, so this class needs no knowledge of the concrete controller. The
    // handlers test manager when clicked, and do nothing towards the match if it was not found.
    if (engine::GameObject* controller = scene().FindWithTag("manager")) {
        manager = controller->GetComponent<MatchActions>();
    }
    Bind(adterIntContinueButton, [this] { StartGameAfterIntAd(); });
    Bind(scorePanelRestartGameButton, [this] { ScorePanelRestart(); });
    // Both restart buttons share one handler, as a refused second chance restarts the match just
    // like the score panel does.
    Bind(secondChanceRestartButton, [this] { ScorePanelRestart(); });
    Bind(scorePanelNextLevelButton, [this] { ScorePanelNextLevel(); });
    Bind(mainMenuPlayButton, [this] { MainMenuPlay(); });
    Bind(gamePlayPauseButton, [this] { GamePlayPause(); });
    Bind(pauseMenuRestartButton, [this] { PauseMenuRestart(); });
    Bind(pauseMenuContinueButton, [this] { PauseMenuContinue(); });
    Bind(preMatchPlayButton, [this] { PreMatchMenuPlay(); });
    Bind(preMatchWaterButton, [this] { selectWaterBooster(); });
    Bind(preMatchSpeedButton, [this] { selectSpeedBooster(); });
    Bind(preMatchPreviousCharButton, [this] { PreviousCharImage(); });
    Bind(preMatchNextCharButton, [this] { NextCharImage(); });
    Bind(secondChanceButton, [this] { SecondChance(); });
    Bind(secondChanceContinueButton, [this] { SecondChanceContinue(); });
    Bind(PowerUpFor15KillButton, [this] { GetMad(); });
    Bind(RateButton, [this] { openGameWinMenuCloseRateMenu(); });
    Bind(RateCloseButton, [this] { openGameWinMenuCloseRateMenu(); });

    // The choice that counts for a match is the one made in this arena's pre-match menu. Coming from the
    // main menu, that menu opens already showing the booster picked there (water first); a restart or the
    // next level starts without one.
    const bool fromMenu = engine::PlayerPrefs::GetInt(keys::kRestart) != 1 &&
                          engine::PlayerPrefs::GetInt(keys::kNextLevel) != 1;
    // Water is decided first and speed only if water is off, so at most one is true. With both
    // keys stored as 1, water stays and speed becomes false.
    waterBoosterSelected = fromMenu && engine::PlayerPrefs::GetInt(keys::kWaterBoosterSelected) == 1;
    speedBoosterSelected =
        fromMenu && !waterBoosterSelected && engine::PlayerPrefs::GetInt(keys::kSpeedBoosterSelected) == 1;
    // Written back so that the keys agree with the two flags. After a restart or a next level this
    // stores 0 for both, which drops the earlier choice.
    engine::PlayerPrefs::SetInt(keys::kWaterBoosterSelected, waterBoosterSelected ? 1 : 0);
    engine::PlayerPrefs::SetInt(keys::kSpeedBoosterSelected, speedBoosterSelected ? 1 : 0);
    ShowBoosterMarks();
    ShowPortrait();
}

// Sets whether the button can be pressed and swaps between its two effect children. It does not
// touch the animator; PulseMadnessButton does that.
template <class Family>
void UIManagerT<Family>::ShowMadnessButton(bool charged) {
    if (!PowerUpFor15KillButton) {
        return;
    }
    engine::Button& button = *PowerUpFor15KillButton;
    button.interactable = charged;
    engine::Transform& parts = button.transform();
    // Shows or hides one child together with its particles. A missing child is skipped, and a
    // child without a particle system is still switched.
    const auto effect = [&](int child, bool shown) {
        if (parts.childCount() <= child) {
            return;
        }
        engine::GameObject& object = parts.GetChild(child).gameObject();
        auto* particles = object.GetComponent<engine::ParticleSystem>();
        if (shown) {
            // The object is made active before its particles are played, and in the other branch
            // they are stopped before it is hidden.
            object.SetActive(true);
            if (particles) {
                particles->Play();
            }
        } else {
            if (particles) {
                particles->Stop();
            }
            object.SetActive(false);
        }
    };
    // Child 1 is the full-charge look, child 2 the charging one.
    effect(charged ? 2 : 1, false);
    effect(charged ? 1 : 2, true);
}

// Dereferences the button without a test, so callers must have checked it, as ShowMadnessCharged
// and ArmMadnessButton do.
template <class Family>
void UIManagerT<Family>::PulseMadnessButton() {
    if (auto* animator = PowerUpFor15KillButton->template GetComponent<engine::Animator>()) {
        // ShowMadnessStarted switches the animator off, so it must be enabled again before the
        // state can play.
        animator->SetEnabled(true);
        animator->Play("PowerButtonAnim");
    }
}

// Changes the effects as well as the press state, whereas ArmMadnessButton leaves the effects as
// they are. With charged false no running animation is stopped here.
template <class Family>
void UIManagerT<Family>::ShowMadnessCharged(bool charged) {
    if (!PowerUpFor15KillButton) {
        return;
    }
    ShowMadnessButton(charged);
    if (charged) {
        PulseMadnessButton();
    }
}

// Lets the button be pressed or not without swapping its effect children, and starts the pulse
// only when charged.
template <class Family>
void UIManagerT<Family>::ArmMadnessButton(bool charged) {
    if (!PowerUpFor15KillButton) {
        return;
    }
    PowerUpFor15KillButton->interactable = charged;
    if (charged) {
        PulseMadnessButton();
    }
}

// Ends the pulse. The animator is switched off before the colour is reset, so that it cannot go on
// changing the image afterwards.
template <class Family>
void UIManagerT<Family>::ShowMadnessStarted() {
    if (!PowerUpFor15KillButton) {
        return;
    }
    if (auto* animator = PowerUpFor15KillButton->template GetComponent<engine::Animator>()) {
        animator->SetEnabled(false);
    }
    if (auto* face = PowerUpFor15KillButton->template GetComponent<engine::Image>()) {
        face->color = engine::Color(1.0f);
    }
}

// Writes the count on the text of child 0, so a charge of 3 reads "3/" followed by the full
// charge. The value is not clamped.
template <class Family>
void UIManagerT<Family>::ShowMadnessCharge(int charge) {
    if (PowerUpFor15KillButton && PowerUpFor15KillButton->transform().childCount() > 0) {
        if (auto* label =
                PowerUpFor15KillButton->transform().GetChild(0).gameObject().GetComponent<engine::Text>()) {
            label->text = std::to_string(charge) + "/" + std::to_string(keys::kFullMadnessCharge);
        }
    }
}

// This and the next four methods pass the call on to feedback, and do nothing when it is unset.
template <class Family>
void UIManagerT<Family>::ShowKnockOut(const std::string& line, const std::string& victim,
                                      const glm::vec3& where, bool shake) {
    if (feedback) {
        feedback->ShowKnockOut(line, victim, where, shake);
    }
}

// Called when the win, lose and second chance screens open, so that match messages do not stay up
// over them.
template <class Family>
void UIManagerT<Family>::ClearFeedback() {
    if (feedback) {
        feedback->Clear();
    }
}

template <class Family>
void UIManagerT<Family>::ShowBanner(const std::string& text) {
    if (feedback) {
        feedback->ShowBanner(text);
    }
}

template <class Family>
void UIManagerT<Family>::ShowMadnessAura(engine::GameObject* player) {
    if (feedback) {
        feedback->FollowWithAura(player);
    }
}

template <class Family>
void UIManagerT<Family>::ShowMadnessTimeLeft(float share) {
    if (feedback) {
        feedback->ShowTimeLeft(share);
    }
}

// Writes the level to three labels, but only the pre-match one names the mode. Level 4 with the
// survive key at 1 reads "LEVEL 4  ·  SURVIVE"; any other value of that key reads as classic.
template <class Family>
void UIManagerT<Family>::ShowLevel(int level) {
    SetText(gamePlayLevelText, std::to_string(level));
    SetText(MainMenuLevelText, std::to_string(level));
    // The same words as the main menu's level line and mode button.
    const bool survive = engine::PlayerPrefs::GetInt(keys::kMode2Selected) == 1;
    SetText(preMatchLevelText,
            "LEVEL " + std::to_string(level) + (survive ? "  ·  SURVIVE" : "  ·  CLASSIC"));
}

template <class Family>
void UIManagerT<Family>::ShowSurviveClock(const std::string& text, float filled) {
    SetText(timeText, text);
    if (timeBarImage) {
        timeBarImage->fillAmount = filled;
    }
}

template <class Family>
void UIManagerT<Family>::ShowCountdown(const std::string& text) {
    SetText(timerText, text);
}

template <class Family>
void UIManagerT<Family>::ShowFeed(const std::string& text) {
    SetText(nameText, text);
}

template <class Family>
void UIManagerT<Family>::ShowFeedPanel(bool shown) {
    Show(namePanel, shown);
}

template <class Family>
void UIManagerT<Family>::ShowKillCounter(const std::string& text) {
    SetText(KillText, text);
}

template <class Family>
void UIManagerT<Family>::ShowIndicators(bool shown) {
    Show(IndicatorPanel, shown);
}

// Takes amount off what is left rather than setting a level: two calls of 0.25 on a full ring
// leave 0.5. openSecondChanceMenu refills it to 1.
template <class Family>
void UIManagerT<Family>::DrainSecondChanceRing(float amount) {
    if (secondChanceTimerImage) {
        secondChanceTimerImage->fillAmount -= amount;
    }
}

// Fills the labels only; openGameLoseMenu makes them visible. The kill label is the same one that
// ShowWinKills writes.
template <class Family>
void UIManagerT<Family>::ShowLoseLabels(int kills, int rank, const std::string& killer) {
    SetText(killCountText, std::to_string(kills));
    SetText(rankText, std::to_string(rank));
    SetText(killedByText, killer);
}

template <class Family>
void UIManagerT<Family>::ShowWinKills(int kills) {
    SetText(killCountText, std::to_string(kills));
}

template <class Family>
void UIManagerT<Family>::ShowPortrait() {
    // An index without a matching sprite leaves the current picture in place, which also covers an
    // empty BotModels.
    if (preMatchCharImage && imageIndex >= 0 && imageIndex < static_cast<int>(BotModels.size())) {
        preMatchCharImage->sprite = BotModels[static_cast<size_t>(imageIndex)];
    }
}

// Panels that only show or hide.
template <class Family>
void UIManagerT<Family>::openMainMenu() {
    Show(mainMenuPanel, true);
}
template <class Family>
void UIManagerT<Family>::closeMainMenu() {
    Show(mainMenuPanel, false);
}
template <class Family>
void UIManagerT<Family>::closeKillCounterPanel() {
    Show(KillCounterTopPanel, false);
}
template <class Family>
void UIManagerT<Family>::openTimeCounterPanel() {
    Show(timeCounterPanel, true);
}
template <class Family>
void UIManagerT<Family>::closeTimeCounterPanel() {
    Show(timeCounterPanel, false);
}
template <class Family>
void UIManagerT<Family>::openPauseMenu() {
    Show(pausePanel, true);
}
template <class Family>
void UIManagerT<Family>::closePauseMenu() {
    Show(pausePanel, false);
}
template <class Family>
void UIManagerT<Family>::openDragToMovePanel() {
    Show(DragToMovePanel, true);
}
template <class Family>
void UIManagerT<Family>::closeDragToMovePanel() {
    Show(DragToMovePanel, false);
}
template <class Family>
void UIManagerT<Family>::openPreMatchMenu() {
    Show(preMatchPanel, true);
}
template <class Family>
void UIManagerT<Family>::closePreMatchMenu() {
    Show(preMatchPanel, false);
}
template <class Family>
void UIManagerT<Family>::closeSecondChanceMenu() {
    Show(secondChancePanel, false);
}
template <class Family>
void UIManagerT<Family>::openAfterIntAdPanel() {
    Show(afterIntAdPanel, true);
}
template <class Family>
void UIManagerT<Family>::openRateMenu() {
    Show(RatePanel, true);
}
// Win and lose are two arrangements of the same ScorePanel, so closing either one hides that
// panel.
template <class Family>
void UIManagerT<Family>::closeGameWinMenu() {
    Show(ScorePanel, false);
}
template <class Family>
void UIManagerT<Family>::closeGameLoseMenu() {
    Show(ScorePanel, false);
}

// Picks the top panel's contents by mode: the kill text for classic, the time bar and time panel
// for survive. If both mode keys are 1, or neither is, no panel changes.
template <class Family>
void UIManagerT<Family>::openKillCounterPanel() {
    const int classic = engine::PlayerPrefs::GetInt(keys::kMode1Selected);
    const int survive = engine::PlayerPrefs::GetInt(keys::kMode2Selected);
    if (classic == 1 && survive == 0) {
        Show(KillCounterTopPanel, true);
        Show(killTextPanel, true);
        Show(timeLoadingBar, false);
        Show(timePanel, false);
    } else if (classic == 0 && survive == 1) {
        Show(KillCounterTopPanel, true);
        Show(timeLoadingBar, true);
        Show(timePanel, true);
        Show(killTextPanel, false);
    }
}

// Shows the parts of a win and also hides those of a loss, because both screens share ScorePanel
// and the earlier arrangement would otherwise remain.
template <class Family>
void UIManagerT<Family>::openGameWinMenu() {
    ClearFeedback();
    Show(ScorePanel, true);
    ShowWidget(scorePanelNextLevelButton, true);
    Show(levelClearedPanel, true);
    ShowWidget(killCountText, true);
    Show(KingPanel, true);
    ShowWidget(scorePanelRestartGameButton, false);
    Show(killedByPanel, false);
    ShowWidget(killedByText, false);
    Show(rankPanel, false);
    ShowWidget(rankText, false);
}

// The mirror of openGameWinMenu: any part added to one of them needs its counterpart in the other.
// The kill count is shown in both.
template <class Family>
void UIManagerT<Family>::openGameLoseMenu() {
    ClearFeedback();
    Show(ScorePanel, true);
    ShowWidget(scorePanelRestartGameButton, true);
    Show(killedByPanel, true);
    ShowWidget(killedByText, true);
    Show(rankPanel, true);
    ShowWidget(rankText, true);
    ShowWidget(killCountText, true);
    ShowWidget(scorePanelNextLevelButton, false);
    Show(levelClearedPanel, false);
    Show(KingPanel, false);
}

// Puts the panel back to its first step, with the offer and restart buttons shown, the continue
// button hidden and the ring full, whatever an earlier use left behind.
template <class Family>
void UIManagerT<Family>::openSecondChanceMenu() {
    ClearFeedback();
    Show(secondChancePanel, true);
    ShowWidget(secondChanceButton, true);
    ShowWidget(secondChanceRestartButton, true);
    ShowWidget(secondChanceContinueButton, false);
    if (secondChanceTimerImage) {
        secondChanceTimerImage->fillAmount = 1.0f;
    }
}

// The second step of the panel: continue replaces both the offer and the restart button, leaving
// only the way forward. The panel itself must already be open.
template <class Family>
void UIManagerT<Family>::openSecondChanceContinue() {
    ShowWidget(secondChanceContinueButton, true);
    ShowWidget(secondChanceButton, false);
    ShowWidget(secondChanceRestartButton, false);
}

// Both buttons of the rate panel lead here. The win screen is opened before the rate panel is
// hidden.
template <class Family>
void UIManagerT<Family>::openGameWinMenuCloseRateMenu() {
    openGameWinMenu();
    Show(RatePanel, false);
}

// Button handlers: forwarded to the match controller.
template <class Family>
void UIManagerT<Family>::StartGameAfterIntAd() {
    if (manager) {
        manager->StartGameAfterIntAd();
    }
    // Hidden even when there is no controller, so the panel cannot stay in the way.
    Show(afterIntAdPanel, false);
}

template <class Family>
void UIManagerT<Family>::ScorePanelRestart() {
    if (manager) {
        manager->RestartGame2();
    }
}

template <class Family>
void UIManagerT<Family>::ScorePanelNextLevel() {
    if (manager) {
        manager->LoadNextLevel();
    }
}

template <class Family>
void UIManagerT<Family>::MainMenuPlay() {
    if (manager) {
        manager->PlayGame();
    }
}

template <class Family>
void UIManagerT<Family>::GamePlayPause() {
    if (manager) {
        manager->PauseGame();
    }
}

template <class Family>
void UIManagerT<Family>::PauseMenuRestart() {
    if (manager) {
        manager->RestartGame2();
    }
}

template <class Family>
void UIManagerT<Family>::PauseMenuContinue() {
    if (manager) {
        manager->ContinueGame();
    }
    // The controller is told first, then the panels change. Only the top panel itself is shown
    // again; its mode-dependent parts stay as openKillCounterPanel left them.
    Show(pausePanel, false);
    Show(KillCounterTopPanel, true);
}

template <class Family>
void UIManagerT<Family>::PreMatchMenuPlay() {
    if (manager) {
        manager->PlayGameWithBooster();
    }
}

// Pressing the button again clears the choice, and choosing water drops speed. With speed on, one
// press gives water on and speed off; a second press leaves neither. Flags, keys and marks change
// together, so the stored choice matches what is shown.
template <class Family>
void UIManagerT<Family>::selectWaterBooster() {
    waterBoosterSelected = !waterBoosterSelected;
    speedBoosterSelected = false;
    engine::PlayerPrefs::SetInt(keys::kWaterBoosterSelected, waterBoosterSelected ? 1 : 0);
    engine::PlayerPrefs::SetInt(keys::kSpeedBoosterSelected, 0);
    ShowBoosterMarks();
}

template <class Family>
void UIManagerT<Family>::ShowBoosterMarks() {
    // The mark is child 0 on the water button but child 1 on the speed button. Only the image
    // component is switched, so the child object stays active.
    if (engine::Image* mark = Mark(preMatchWaterButton, 0)) {
        mark->SetEnabled(waterBoosterSelected);
    }
    if (engine::Image* mark = Mark(preMatchSpeedButton, 1)) {
        mark->SetEnabled(speedBoosterSelected);
    }
}

// The counterpart of selectWaterBooster, with the same rule that at most one booster is chosen.
template <class Family>
void UIManagerT<Family>::selectSpeedBooster() {
    speedBoosterSelected = !speedBoosterSelected;
    waterBoosterSelected = false;
    engine::PlayerPrefs::SetInt(keys::kSpeedBoosterSelected, speedBoosterSelected ? 1 : 0);
    engine::PlayerPrefs::SetInt(keys::kWaterBoosterSelected, 0);
    ShowBoosterMarks();
}

// Wraps at the end: 18 goes to 19, and 19 goes to 0. The index is stored on each press, even if it
// has no sprite to show.
template <class Family>
void UIManagerT<Family>::NextCharImage() {
    imageIndex = imageIndex >= kPortraits - 1 ? 0 : imageIndex + 1;
    ShowPortrait();
    engine::PlayerPrefs::SetInt(keys::kPreMatchPlayerModel, imageIndex);
}

template <class Family>
void UIManagerT<Family>::PreviousCharImage() {
    // Wraps the other way: 0 goes to 19. Testing for 0 or less also brings a negative index back
    // into range.
    imageIndex = imageIndex <= 0 ? kPortraits - 1 : imageIndex - 1;
    ShowPortrait();
    engine::PlayerPrefs::SetInt(keys::kPreMatchPlayerModel, imageIndex);
}

template <class Family>
void UIManagerT<Family>::SecondChance() {
    if (manager) {
        manager->GiveSecondChance();
    }
}

template <class Family>
void UIManagerT<Family>::SecondChanceContinue() {
    if (manager) {
        manager->RewardedWatched();
    }
}

template <class Family>
void UIManagerT<Family>::GetMad() {
    if (manager) {
        manager->GetMadCoroutine();
    }
}

// Reports the player's current picks in the pre-match menu; the panels and labels are not
// included.
template <class Family>
void UIManagerT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("waterBoosterSelected", waterBoosterSelected);
    out.Field("speedBoosterSelected", speedBoosterSelected);
    out.Field("imageIndex", imageIndex);
}

// The template's members are defined in this .cpp, so other files can link only against the
// families instantiated here. A new family needs its own line.
template class UIManagerT<Family0>;
template class UIManagerT<Family1>;
template class UIManagerT<Family2>;
