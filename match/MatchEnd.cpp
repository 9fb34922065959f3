// match/MatchEnd.cpp: the second chance, the loss and the win.
#include "match/MatchEnd.h"

#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"

#include "combat/BoosterGenerator.h"
#include "combat/BulletSpawner.h"
#include "combat/MoveSpinner.h"
#include "combat/Pickups.h"
#include "combat/Shoot.h"
#include "game/LevelProgression.h"
#include "game/SavedProgress.h"
#include "match/CameraController.h"
#include "match/Fighters.h"
#include "match/GameManager.h"
#include "match/MatchRules.h"
#include "match/PlayerRig.h"
#include "screens/MedalPanels.h"
#include "screens/Rank.h"
#include "screens/UIManager.h"
#include "services/AdManager.h"
#include "services/AnalyticsControl.h"
#include "services/GameSounds.h"
#include "services/MyLeaderboard.h"

#include <limits>

using engine::PlayerPrefs;

namespace {
constexpr float kOfferDrainPerSecond = 0.2f;
constexpr float kOfferSeconds = 5.0f;
// Both fall routines wait this and then kDeathEffectSeconds, so the next menu opens 0.3 + 0.5 =
// 0.8 seconds after the fall.
constexpr float kDeathDelay = 0.3f;
constexpr float kDeathEffectSeconds = 0.5f;
constexpr float kMedalSeconds = 4.5f;

engine::Animator* AnimatorOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::Animator>() : nullptr;
}
} // namespace

// ------------------------------------------------------------------------------- the fall and the offer

template <class Family>
void MatchEnd<Family>::gameOver() {
    // The family's rule picks one of the two Save calls in this method: here, ahead of the changes
    // below, or at the end, once kPlaying has been cleared.
    if (MatchRules<Family>::kFallSavesFirst) {
        PlayerPrefs::Save();
    }
    if (match.playerMOve) {
        match.playerMOve->ShowNamePanel(false);
    }
    if (match.playerShoot) {
        match.playerShoot->PlayerFiredEnd();
    }
    match.playing = false;
    PlayerPrefs::SetInt(keys::kPlaying, 0);
    GameSounds::Of(match.runtime()).Play(Cue::PlayerFall);
    // This stops the bots' animation and clears their velocity once; it does not disable their
    // movement components or guns.
    match.roster.HoldBots(0.0f);
    // Bots that walk on paths are driven by a navigation agent, which clearing the velocity does
    // not switch off.
    if (MatchRules<Family>::kBotsWalkOnPaths) {
        match.roster.SwitchAgents(false);
    }
    // secondChanceBool is set once the offer is on screen, secondChanceTimerBool once it has been
    // taken or has run out. With both set the fall loses the match at once; otherwise the offer
    // comes first.
    if (match.secondChanceBool && match.secondChanceTimerBool) {
        match.StartCoroutine(GameOverTimer());
    } else {
        match.StartCoroutine(secondChanceTimerCoroutine());
    }
    if (!MatchRules<Family>::kFallSavesFirst) {
        PlayerPrefs::Save();
    }
}

// The effect takes the player's position and scale, so it appears where the fighter vanished and
// at the size it had grown to. Hiding the object leaves its transform readable. The haptic pulse
// comes even when there is no player object.
template <class Family>
void MatchEnd<Family>::ShowPlayerDeath() {
    if (engine::GameObject* player = match.realPlayer.Get()) {
        player->SetActive(false);
        if (engine::ParticleSystem* effect = match.PlayerDeath.Get()) {
            effect->transform().SetPosition(player->transform().position());
            effect->transform().SetLocalScale(player->transform().localScale());
            effect->Play();
        }
    }
    HapticPulse();
}

// secondChanceBool is raised last, after both waits, because RunSecondChanceOffer starts counting
// as soon as it sees it. Raised earlier, the offer would lose up to 0.8 of its seconds before its
// menu is open.
template <class Family>
engine::Routine MatchEnd<Family>::secondChanceTimerCoroutine() {
    match.dead = true;
    co_await engine::WaitForSeconds(kDeathDelay);
    ShowPlayerDeath();
    co_await engine::WaitForSeconds(kDeathEffectSeconds);
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->closeKillCounterPanel();
        ui->openSecondChanceMenu();
    }
    match.secondChanceBool = true;
    match.events.RevivalOffered();
}

// The loss is reported before the first wait, so leaving during the 0.8 seconds cannot add a
// second result. The screens are looked up anew after each wait instead of keeping a pointer
// across it.
template <class Family>
engine::Routine MatchEnd<Family>::GameOverTimer() {
    match.dead = true;
    match.events.Lost();
    co_await engine::WaitForSeconds(kDeathDelay);
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->closeKillCounterPanel();
    }
    ShowPlayerDeath();
    co_await engine::WaitForSeconds(kDeathEffectSeconds);
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->openGameLoseMenu();
    }
    GameSounds::Of(match.runtime()).Play(Cue::Lose);
    FillLoseLabels();
}

template <class Family>
void MatchEnd<Family>::RunSecondChanceOffer(float dt) {
    // A clip on screen pauses the countdown, so watching it does not use up the offer. The other
    // two tests skip frames before the offer opens and after it is settled.
    const bool videoPlaying = AdManager::Instance && AdManager::Instance->rewardedWatching;
    if (videoPlaying || !match.secondChanceBool || match.secondChanceTimerBool) {
        return;
    }
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->DrainSecondChanceRing(kOfferDrainPerSecond * dt);
    }
    // Ring and timer move by the same dt: a frame of 0.02 seconds drains 0.004 of the ring and
    // takes 0.02 off the timer.
    match.secondChanceTimer -= dt;
    if (match.secondChanceTimer < 0.0f) {
        OfferRanOut();
    }
}

// Raising secondChanceTimerBool keeps RunSecondChanceOffer from coming back here on the next
// frame. The loss is filed only now, because while the offer stood the match could still go on.
template <class Family>
void MatchEnd<Family>::OfferRanOut() {
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->closeSecondChanceMenu();
        ui->openGameLoseMenu();
    }
    GameSounds::Of(match.runtime()).Play(Cue::Lose);
    FillLoseLabels();
    match.secondChanceTimerBool = true;
    match.events.Lost();
}

template <class Family>
void MatchEnd<Family>::FillLoseLabels() {
    UIManagerT<Family>* ui = match.Screens();
    if (!ui) {
        return;
    }
    // This name stays when no credit is stored, when the credit names no slot in the lobby, or
    // when that slot has no gun to give a name.
    std::string killer = "Yourself";
    if (PlayerPrefs::HasKey(keys::kPlayerCredit)) {
        const int slot = CreditedSlot(PlayerPrefs::GetString(keys::kPlayerCredit));
        if (slot >= 0 && slot < static_cast<int>(match.bots.size())) {
            if (const auto* gun =
                    fighters::On<BulletSpawnerT<Family>>(match.bots[static_cast<size_t>(slot)])) {
                killer = gun->botName;
            }
        }
    }
    // The player is counted along with the bots still in play: with remainingBot at 3 the label
    // gets 4, with none left it gets 1.
    ui->ShowLoseLabels(match.killCount, match.remainingBot + 1, killer);
}

// The handler is subscribed before the clip is requested, so a completion that comes at once is
// still heard. It is registered under &match, and the removals must use that same key.
template <class Family>
void MatchEnd<Family>::GiveSecondChance() {
    AdManager::CompleteRewardedAdForSecondChance.Subscribe(&match,
                                                           [this] { OnCompleteRewardedAdForSecondChance(); });
    if (AdManager::Instance) {
        AdManager::Instance->ShowRewardedAdForSecondChance();
    }
}

// GiveSecondChance adds a subscription on every call, so more than one can be waiting under
// &match; the loop runs until the count is 0.
template <class Family>
void MatchEnd<Family>::Unsubscribe() {
    // The completion event is class-wide: a handler left behind would reach this controller after its
    // scene is gone.
    while (AdManager::CompleteRewardedAdForSecondChance.SubscriptionCount(&match) > 0) {
        AdManager::CompleteRewardedAdForSecondChance.Unsubscribe(&match);
    }
}

// This settles the offer but does not revive the player: it shows the continue screen, and
// RewardedWatched does the revival.
template <class Family>
void MatchEnd<Family>::OnCompleteRewardedAdForSecondChance() {
    AdManager::CompleteRewardedAdForSecondChance.Unsubscribe(&match);
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->openSecondChanceContinue();
    }
    match.secondChanceTimerBool = true;
    // The refilled timer does not start draining, since secondChanceTimerBool, set just above,
    // makes RunSecondChanceOffer return first.
    match.secondChanceTimer = kOfferSeconds;
    if (AdManager::Instance) {
        AdManager::Instance->secondChanceClicked = false;
    }
}

template <class Family>
void MatchEnd<Family>::RewardedWatched() {
    // Madness is undone before the player returns, and the pickup boosts end before PlayerFire, so
    // firing does not restart with strength left from before the fall.
    if (match.getMadBool) {
        match.madness.EndForRevival();
    }
    match.events.RevivalTaken();
    // With dead cleared, leaving the match from here on is no longer filed as a loss by
    // MatchEvents::Leaving.
    match.dead = false;
    if (engine::GameObject* player = match.realPlayer.Get()) {
        player->SetActive(true);
        player->transform().SetPosition(match.firstPos);
    }
    // A pickup's boost that was running at the fall lost its timer with the fighter: it ends here.
    if (match.playerMOve) {
        match.playerMOve->EndPickupBoost();
    }
    if (match.playerShoot) {
        match.playerShoot->EndPickupBoost();
        match.playerShoot->PlayerFire();
    }
    // The offer stays spent, which sends the next fall to GameOverTimer.
    match.secondChanceTimerBool = true;
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->closeSecondChanceMenu();
    }
    match.StartCoroutine(match.countdown.CountBackward());
}

// --------------------------------------------------------------------------------------------- the win

template <class Family>
void MatchEnd<Family>::gameWin() {
    // The result is taken first, so its duration ends at the win and a later Lost or Leaving is
    // ignored.
    match.events.Won();
    GameSounds::Of(match.runtime()).Play(Cue::Win);
    match.playing = false;
    match.gameWinBool = true;
    PlayerPrefs::SetInt(keys::kPlaying, 0);
    // RefreshBotsAlive raises this flag when the lobby is empty; it is lowered here so that it
    // does not stay up after the win is handled.
    match.allbotsAreDead = false;
    if (match.playerShoot) {
        match.playerShoot->PlayerFiredEnd();
        match.playerShoot->HideRangeRing();
    }
    if (match.playerMOve) {
        match.playerMOve->HideSpeedRing();
        match.playerMOve->SetEnabled(false);
    }
    // With position and rotation frozen, physics cannot push or drop the winner during the
    // close-up.
    if (match.PLayerRigid) {
        match.PLayerRigid->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
    if (match.booster) {
        match.booster->ClearArena();
    }
    engine::GameObject* player = match.realPlayer.Get();
    engine::GameObject* levelUp = player_rig::LevelUp(player);
    if (levelUp && match.mainCamera) {
        levelUp->SetActive(true);
        if (auto* animator = AnimatorOf(levelUp)) {
            animator->Play("Level_Up");
        }
        match.mainCamera->ShowCloseUp(player_rig::WinCameraPoint(player)->transform().position(),
                                      levelUp->transform().position());
    }
    // This starts ahead of the Save below because the routine writes the next level before its
    // first wait.
    match.StartCoroutine(GameWinTimer());
    // The player's own model holds its pose, while the level-up object keeps its separate animator
    // running.
    if (engine::Animator* animator = AnimatorOf(player_rig::Model(player))) {
        animator->speed = 0.0f;
    }
    PlayerPrefs::Save();
}

template <class Family>
engine::Routine MatchEnd<Family>::GameWinTimer() {
    // The level is read once, so every later choice in this routine uses the level that was won,
    // even after the wait.
    const int level = match.LEVEL;
    if (IsMilestoneLevel(level)) {
        AnalyticsControl::TrackMilestone(level);
    }
    // The last level there is stays the level to play rather than wrapping to a negative one.
    const int nextLevel = level < std::numeric_limits<int>::max() ? level + 1 : level;
    // Mode 2 keeps its own level counter and reports no leaderboard score. In classic, winning
    // level 7 reports 7 and stores 8.
    if (match.classicOrSurvive == 2) {
        PlayerPrefs::SetInt(keys::kLevelSurvive, nextLevel);
    } else {
        MyLeaderboard::ReportScore(level, MyLeaderboard::LevelsLeaderboardId());
        PlayerPrefs::SetInt(keys::kLevelClassic, nextLevel);
    }
    if (match.playerMOve) {
        match.playerMOve->ShowNamePanel(false);
    }
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->closeKillCounterPanel();
    }
    co_await engine::WaitForSeconds(1.0f);
    UIManagerT<Family>* ui = match.Screens();
    if (ui && match.playerShoot) {
        ui->ShowWinKills(match.playerShoot->killCount);
    }
    if (!IsMedalLevel(level)) {
        if (ui) {
            // Of the levels without a medal, those divisible by 3 ask for a rating, until kRate is
            // 1.
            if (level % 3 == 0 && PlayerPrefs::GetInt(keys::kRate) != 1) {
                ui->openRateMenu();
            } else {
                ui->openGameWinMenu();
            }
        }
        co_return;
    }
    if (ui) {
        ui->openGameWinMenu();
    }
    match.medal = PlayerPrefs::GetInt(keys::kMedal);
    // A degree of -1 stands for none stored yet, so AdvanceRank can tell that from degree 0.
    match.degree = PlayerPrefs::GetInt(keys::kDegree, -1);
    const std::optional<Rank> next = AdvanceRank({match.medal, match.degree});
    if (!next) {
        // Past Challenge IV: nothing is stored, the rank stays at the top.
        match.medal = kTopMedal + 1;
        if (ui) {
            ui->openGameWinMenu();
        }
        co_return;
    }
    match.medal = next->medal;
    match.degree = next->degree;
    GameSounds::Of(match.runtime()).Play(Cue::MedalAdvance);
    if (MedalPanels::Instance && match.medal < static_cast<int>(MedalPanels::Instance->medalPanels.size())) {
        if (engine::GameObject* panel =
                MedalPanels::Instance->medalPanels[static_cast<size_t>(match.medal)].Get()) {
            panel->SetActive(true);
            if (auto* animator = AnimatorOf(panel)) {
                animator->SetEnabled(true);
                // The animator's states are named by the degree's number: degree 2 plays the state
                // "2".
                animator->Play(std::to_string(match.degree));
            }
        }
    }
    match.StartCoroutine(closeAnimationObject(match.medal));
    PlayerPrefs::SetInt(keys::kMedal, match.medal);
    PlayerPrefs::SetInt(keys::kDegree, match.degree);
    // The rank step is saved at once: the win's own save came a second before it.
    PlayerPrefs::Save();
}

template <class Family>
engine::Routine MatchEnd<Family>::closeAnimationObject(int index) {
    co_await engine::WaitForSeconds(kMedalSeconds);
    if (MedalPanels::Instance) {
        auto& panels = MedalPanels::Instance->medalPanels;
        const int medal = match.medal;
        if (medal >= 0 && medal < static_cast<int>(panels.size()) && panels[static_cast<size_t>(medal)]) {
            if (auto* animator = AnimatorOf(panels[static_cast<size_t>(medal)].Get())) {
                animator->SetEnabled(false);
            }
        }
        if (index >= 0 && index < static_cast<int>(panels.size()) && panels[static_cast<size_t>(index)]) {
            panels[static_cast<size_t>(index)]->SetActive(false);
        }
    }
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->openGameWinMenu();
    }
}

// The template bodies live in this source file, so each family needs its own instantiation here; a
// new family without one fails to link.
template class MatchEnd<Family0>;
template class MatchEnd<Family1>;
template class MatchEnd<Family2>;
