// match/Madness.cpp: the player's madness power.
#include "match/Madness.h"

#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"

#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "game/SavedProgress.h"
#include "match/CameraController.h"
#include "match/GameManager.h"
#include "screens/UIManager.h"
#include "services/GameSounds.h"

#include <algorithm>

namespace {
constexpr float kMadnessSeconds = 10.0f;
constexpr float kCameraPullBack = 2.0f;
// Degrees per frame, not per second: the water sweeps the arena.
constexpr float kSpinPerFrame = 10.0f;
} // namespace

// The handle is kept so that EndForRevival can stop the timer before its ten seconds are up.
template <class Family>
void Madness<Family>::Begin() {
    match.events.MadnessUsed();
    match.TempTimerForMad = match.StartCoroutine(GetMadTimer());
}

template <class Family>
void Madness<Family>::Update() {
    UIManagerT<Family>* ui = match.Screens();
    // Redraws only when the charge has changed. The shown value is recorded only after a draw, so
    // a charge that comes before the button is ready is drawn later.
    if (ui && ui->PowerUpFor15KillButton && match.tempCountFor15KillBooster != shownCharge &&
        ui->PowerUpFor15KillButton->transform().childCount() > 0) {
        ui->ShowMadnessCharge(match.tempCountFor15KillBooster);
        shownCharge = match.tempCountFor15KillBooster;
    }
    // The spin stops while a kill freeze has playing off, but the countdown below does not test
    // playing and runs on.
    if (match.getMadBool && match.playing && match.realPlayer) {
        match.realPlayer->transform().Rotate(engine::kUp, kSpinPerFrame);
    }
    if (match.getMadBool && ui) {
        // This copy of the time feeds only the bar, as a share from 1 down to 0; the wait in
        // GetMadTimer is what ends madness.
        secondsLeft = std::max(0.0f, secondsLeft - match.runtime().time.deltaTime());
        ui->ShowMadnessTimeLeft(secondsLeft / kMadnessSeconds);
    }
}

template <class Family>
void Madness<Family>::ShowEnded(bool banner) {
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->ShowMadnessAura(nullptr);
        ui->ShowMadnessTimeLeft(-1.0f);
        if (banner) {
            ui->ShowBanner("Madness over");
        }
    }
}

template <class Family>
void Madness<Family>::ShowCharged(bool charged) {
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->ShowMadnessCharged(charged);
    }
}

template <class Family>
engine::Routine Madness<Family>::GetMadTimer() {
    if (match.playerShoot) {
        match.playerShoot->EnterMadness();
    }
    // CreditPlayer multiplies by this field, so knock-outs during madness add more range.
    // UndoStrength divides by the same factor to restore it.
    match.additionalDistanceAfterMurder *= ShootT<Family>::kMadnessRange;
    engine::PlayerPrefs::SetInt(keys::kKillCountFor15KillBooster, 0);
    ShowCharged(false);
    match.tempCountFor15KillBooster = 0;
    GameSounds::Of(match.runtime()).Play(Cue::MadnessStart);
    GetMad();
    if (match.PlayerParticles) {
        match.PlayerParticles->Play();
    }
    // From here a knock-out no longer holds the player or moves the camera target; CreditPlayer
    // adds its value to tempKillCountForMadness instead.
    match.getMadBool = true;
    secondsLeft = kMadnessSeconds;
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->ShowBanner("MADNESS!");
        ui->ShowMadnessAura(match.realPlayer.Get());
        ui->ShowMadnessTimeLeft(1.0f);
    }
    if (match.mainCamera) {
        match.mainCamera->PullBack(kCameraPullBack);
    }
    co_await engine::WaitForSeconds(kMadnessSeconds);
    GameSounds::Of(match.runtime()).Play(Cue::MadnessEnd);
    match.getMadBool = false;
    ShowEnded(true);
    match.ContinueGame();
    UndoStrength();
    SetCameraPosition();
}

// Must run exactly once for each start: it divides and brings the camera in without checking that
// madness is on.
template <class Family>
void Madness<Family>::UndoStrength() {
    if (match.mainCamera) {
        match.mainCamera->BringIn(kCameraPullBack);
    }
    if (match.playerShoot) {
        match.playerShoot->LeaveMadness();
    }
    match.additionalDistanceAfterMurder /= ShootT<Family>::kMadnessRange;
}

template <class Family>
void Madness<Family>::GetMad() {
    if (UIManagerT<Family>* ui = match.Screens()) {
        ui->ShowMadnessStarted();
    }
    if (match.playerMOve) {
        match.playerMOve->SetEnabled(false);
    }
    if (match.PLayerRigid) {
        match.PLayerRigid->SetVelocity(glm::vec3(0.0f));
    }
    // The bots' guns stay on: only their legs stop.
    match.roster.FreezeBots(false);
}

template <class Family>
void Madness<Family>::SetCameraPosition() {
    if (match.mainCamera) {
        // Makes up for the camera moves held back during madness: victims with 0 and 2 kills add 1
        // and 3, so the target is the offset plus (0, 40, -40).
        const auto m = static_cast<float>(match.tempKillCountForMadness);
        match.cameraTargetPos = match.mainCamera->offset + glm::vec3(0.0f, 10.0f * m, -10.0f * m);
    }
}

template <class Family>
void Madness<Family>::EndForRevival() {
    // The timer is stopped first; left running, it would wake later and undo the strength a second
    // time.
    match.StopCoroutine(match.TempTimerForMad);
    match.TempTimerForMad = {};
    match.getMadBool = false;
    ShowEnded(false);
    if (match.playerMOve) {
        match.playerMOve->SetEnabled(true);
    }
    UndoStrength();
    match.roster.ReleaseBotLegs();
}

template class Madness<Family0>;
template class Madness<Family1>;
template class Madness<Family2>;
