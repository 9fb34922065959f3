// match/CountdownAndFeed.cpp: the three seconds before play.
#include "match/CountdownAndFeed.h"

#include "engine/animation.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "combat/BoosterGenerator.h"
#include "combat/BulletSpawner.h"
#include "combat/MoveSpinner.h"
#include "game/SavedProgress.h"
#include "match/Fighters.h"
#include "match/GameManager.h"
#include "match/MatchRules.h"
#include "match/PlayerRig.h"
#include "screens/UIManager.h"
#include "services/GameSounds.h"

#include <cmath>

using engine::PlayerPrefs;

// Runs the seconds before play in two tracks that share the match controller's fields.
// CountBackward sets timeLeft to 3 and countBool to true, then spends its waits on the feed;
// RunCountdown, called from the controller's Update, takes the time down and calls BeginPlay once
// it passes zero. Neither track waits for the other. BeginPlay turns playing on; after a revival
// it releases the held fighters instead of starting the spawner and raising the started event.
template <class Family>
engine::Routine CountdownAndFeed<Family>::OpenGamePlay() {
    co_await engine::WaitForSeconds(0.01f);
    if (PlayerPrefs::GetInt(keys::kRestart) == 1) {
        // The arena cleared both booster keys at start, so a restarted match begins without one.
        match.PlayGameWithBooster();
    } else if (UIManagerT<Family>* ui = match.Screens()) {
        ui->openPreMatchMenu();
    }
    // Cleared only after the restart key has been read above; left at 1, it would route the next
    // arrival as a restart too.
    PlayerPrefs::SetInt(keys::kRestart, 0);
    PlayerPrefs::SetInt(keys::kNextLevel, 0);
}

template <class Family>
void CountdownAndFeed<Family>::ShowFeed(int number, int total, const std::string& name) {
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->ShowFeed(std::to_string(number) + "/" + std::to_string(total) + " <color=yellow>" + name +
                     "</color>  joined!");
    }
}

template <class Family>
engine::Routine CountdownAndFeed<Family>::CountBackward() {
    using Rules = MatchRules<Family>;
    const int n = match.BotCount();
    match.timeLeft = 3.0f;
    match.countBool = true;
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->openTimeCounterPanel();
        ui->openDragToMovePanel();
        if (!match.secondChanceBool) {
            ui->ShowFeedPanel(true);
        }
    }
    match.restartGameBool = false;
    match.playing = false;
    PlayerPrefs::SetInt(keys::kPlaying, Rules::kCameraFollowsFromCountdown ? 1 : 0);
    for (int i = 0; i < n; ++i) {
        // The player counts as one more fighter, so with 8 bots the lines run from 1/9 to 9/9. A
        // bot without a gun still gets its line, with an empty name.
        const auto* gun = fighters::On<BulletSpawnerT<Family>>(match.bots[static_cast<size_t>(i)]);
        ShowFeed(i + 1, n + 1, gun ? gun->botName : std::string());
        co_await engine::WaitForSeconds(Rules::kFeedWait);
    }
    co_await engine::WaitForSeconds(Rules::kFeedWait);
    ShowFeed(n + 1, n + 1, PlayerPrefs::GetString(keys::kPlayerName));
    co_await engine::WaitForSeconds(Rules::kFeedPlayerWait);
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->ShowFeed("<color=red>Lobby Full!</color>");
    }
}

template <class Family>
void CountdownAndFeed<Family>::RunCountdown(float dt) {
    if (!match.countBool) {
        return;
    }
    match.timeLeft -= dt;
    // 0 stands for "Go!": a beep per number, the Go sound once.
    const int shown = match.timeLeft > 1.0f ? static_cast<int>(std::lround(match.timeLeft)) : 0;
    // 2.6 gives 3, 1.4 gives 1, and 1.0 or less gives Go. Comparing with the last number sounds a
    // change once instead of on every frame. The value ends at 0, so a later countdown beeps
    // again.
    if (shown != soundedCount) {
        soundedCount = shown;
        GameSounds::Of(match.runtime()).Play(shown > 0 ? Cue::CountdownBeep : Cue::Go);
    }
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->ShowCountdown(match.timeLeft > 1.0f ? std::to_string(std::lround(match.timeLeft))
                                                : std::string("Go!"));
    }
    // Go! stays up for the last second, from 1.0 until the time is below 0.
    if (match.timeLeft < 0.0f) {
        BeginPlay();
    }
}

template <class Family>
void CountdownAndFeed<Family>::BeginPlay() {
    // After a revival the spawner is already running, and whatever stopped while the player was down
    // (a kill freeze, a pause, madness) starts again: every fighter moves, sprays and shows its plate.
    if (!match.secondChanceBool && match.booster) {
        match.booster->BoosterGeneratorEngine();
    }
    if (match.secondChanceBool) {
        match.ReleasePlayer();
        match.roster.ReleaseBots();
    } else {
        match.events.Started();
    }
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->closeTimeCounterPanel();
        ui->closeDragToMovePanel();
        ui->openKillCounterPanel();
    }
    if (match.playerMOve) {
        match.playerMOve->ShowNamePanel(true);
    }
    // With countBool off, RunCountdown returns at once, so play begins once per countdown.
    match.countBool = false;
    match.playing = true;
    PlayerPrefs::SetInt(keys::kPlaying, 1);
    if (engine::GameObject* model = player_rig::Model(match.realPlayer.Get())) {
        if (auto* animator = model->GetComponent<engine::Animator>()) {
            animator->Play("RunRun");
        }
    }
    match.roster.PlayRunAnimations();
}

// The method bodies are in this .cpp, so a new family needs its own line here to link.
template class CountdownAndFeed<Family0>;
template class CountdownAndFeed<Family1>;
template class CountdownAndFeed<Family2>;
