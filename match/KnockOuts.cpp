// match/KnockOuts.cpp: knock-outs, their credit and growth, and the kill freeze.
#include "match/KnockOuts.h"

#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"

#include "bots/PowerUp.h"
#include "combat/BulletSpawner.h"
#include "combat/Growth.h"
#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "combat/WaterSplashes.h"
#include "game/SavedProgress.h"
#include "match/CameraController.h"
#include "match/Fighters.h"
#include "match/GameManager.h"
#include "match/MatchRules.h"
#include "screens/UIManager.h"
#include "services/GameSounds.h"
#include "services/MyLeaderboard.h"

#include <algorithm>
#include <charconv>
#include <limits>

using engine::PlayerPrefs;

namespace {
constexpr float kStepSeconds = 0.5f;
constexpr float kBotRemovalDelay = 0.3f;
// A fighter already below the fall height falls this much harder than gravity alone (m/s²), so what the
// player sees of a fall is a drop and not a float. Only once it is booked: above that height a fighter may
// still be caught, and a faster fall there would book more knock-outs, sooner.
constexpr float kExtraFallPull = 40.0f;

// True when `fighter` is on its way down.
bool PullDown(engine::GameObject* fighter, float dt) {
    auto* body =
        fighter && fighter->activeInHierarchy() ? fighter->GetComponent<engine::Rigidbody>() : nullptr;
    if (!body || fighter->transform().position().y >= fighters::kFallHeight) {
        return false;
    }
    glm::vec3 velocity = body->velocity();
    velocity.y = std::min(velocity.y, 0.0f) - kExtraFallPull * dt;
    body->SetVelocity(velocity);
    return true;
}

template <class Family>
const std::string& NameOf(engine::GameObject* bot) {
    static const std::string kNobody;
    const auto* gun = bot ? bot->GetComponent<BulletSpawnerT<Family>>() : nullptr;
    return gun ? gun->botName : kNobody;
}
} // namespace

int CreditedSlot(const std::string& value) {
    int slot = -1;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), slot);
    return result.ec == std::errc() && result.ptr == value.data() + value.size() ? slot : -1;
}

template <class Family>
void KnockOuts<Family>::PullFallers() {
    const float dt = match.runtime().time.deltaTime();
    const auto pull = [this, dt](engine::GameObject* fighter) {
        if (!PullDown(fighter, dt)) {
            return;
        }
        // Looked up only while someone falls, which is seldom.
        if (!splashes) {
            splashes = WaterSplashes::In(match.scene());
        }
        if (splashes) {
            splashes->Follow(*fighter);
        }
    };
    pull(match.realPlayer.Get());
    for (const auto& bot : match.bots) {
        pull(bot.Get());
    }
}

template <class Family>
void KnockOuts<Family>::ScanBotFalls() {
    PullFallers();
    for (int slot = 0; slot < match.BotCount() && slot < static_cast<int>(match.bots.size()); ++slot) {
        engine::GameObject* bot = match.bots[static_cast<size_t>(slot)].Get();
        auto* gun = bot ? bot->GetComponent<BulletSpawnerT<Family>>() : nullptr;
        if (gun && !gun->dead && bot->transform().position().y < fighters::kFallHeight) {
            KnockOut(slot);
            return;
        }
    }
}

template <class Family>
void KnockOuts<Family>::KnockOut(int slot) {
    engine::GameObject& bot = *match.bots[static_cast<size_t>(slot)];
    auto& gun = *bot.GetComponent<BulletSpawnerT<Family>>();
    gun.KnockOut();
    match.StartCoroutine(SetFalse(Fighter(&bot)));
    const std::string creditKey = std::to_string(gun.BotID);
    const std::string credit = PlayerPrefs::GetString(creditKey);
    GameSounds& sounds = GameSounds::Of(match.runtime());
    const glm::vec3 at = bot.transform().position();
    sounds.Play(Cue::Fall, at);
    UIManagerT<Family>* ui = match.Screens();
    const std::string& victim = gun.botName;
    if (credit == keys::kPlayerCredit) {
        if (ui) {
            line.assign("You knocked out <color=yellow>").append(victim).append("</color>");
            ui->ShowKnockOut(line, victim, at, true);
        }
        sounds.Play(Cue::PlayerKnockOut);
        CreditPlayer(gun.killCount);
        match.remainingBot -= 1;
        return;
    }
    sounds.Play(Cue::KnockOut, at);
    const std::string* killer = nullptr;
    if (PlayerPrefs::HasKey(creditKey) && !credit.empty()) {
        match.killerID = CreditedSlot(credit);
        // "333", a slot beyond the lobby or an unreadable value credits nobody; the killer need not still
        // be in play.
        if (match.killerID >= 0 && match.killerID < static_cast<int>(match.bots.size()) &&
            match.bots[static_cast<size_t>(match.killerID)]) {
            killer = &NameOf<Family>(match.bots[static_cast<size_t>(match.killerID)].Get());
            CreditBot(match.killerID, gun.killCount);
        }
    }
    if (ui) {
        if (killer && !killer->empty()) {
            line.assign(*killer).append(" knocked out ").append(victim);
        } else {
            line.assign(victim).append(" fell off");
        }
        ui->ShowKnockOut(line, victim, at, false);
    }
    match.remainingBot -= 1;
    match.progressBarKillCounter += 1;
}

template <class Family>
void KnockOuts<Family>::CreditBot(int killerSlot, int victimKills) {
    engine::GameObject& killer = *match.bots[static_cast<size_t>(killerSlot)];
    match.botKillCount = victimKills + 1;
    if (static_cast<size_t>(killerSlot) < match.botTargetScale.size()) {
        match.botTargetScale[static_cast<size_t>(killerSlot)] =
            killer.transform().localScale() +
            glm::vec3(match.SizeIncreaseRate * static_cast<float>(match.botKillCount));
    }
    if (auto* growth = killer.GetComponent<PowerUpT<Family>>()) {
        growth->callPowerUp(match.botKillCount);
    }
}

template <class Family>
void KnockOuts<Family>::CreditPlayer(int victimKills) {
    const int v = victimKills + 1;
    const auto value = static_cast<float>(v);
    // A lifetime counter: it stops at the largest int rather than wrapping to a negative score.
    if (match.killCountForLeaderboard < std::numeric_limits<int>::max()) {
        match.killCountForLeaderboard += 1;
    }
    PlayerPrefs::SetInt(keys::kKillCountForLeaderboard, match.killCountForLeaderboard);
    MyLeaderboard::ReportScore(match.killCountForLeaderboard, MyLeaderboard::KillsLeaderboardId());
    if (match.tempCountFor15KillBooster < keys::kFullMadnessCharge) {
        match.tempCountFor15KillBooster += 1;
        PlayerPrefs::SetInt(keys::kKillCountFor15KillBooster, match.tempCountFor15KillBooster);
        if (match.tempCountFor15KillBooster == keys::kFullMadnessCharge) {
            match.madness.ShowCharged(true);
        }
    }
    // Saved with the report, so neither the stored counter nor the madness charge falls behind the board.
    PlayerPrefs::Save();
    match.killCount += v;
    match.botKillCount = v;
    match.progressBarKillCounter += 1;
    match.playerTargetScale = glm::vec3(match.SizeIncreaseRate * value);
    match.boosterTargetScaleRate = 1.0f - 0.05f * value;
    if (auto* movement = match.playerMOve.Get()) {
        movement->ScoreKnockOut(
            SpeedAfterScoring(movement->speed, match.firstSpeed, match.playerFirstKillBool, v), v);
    }
    match.playerFirstKillBool = true;
    if (match.playerShoot) {
        match.playerShoot->GrowWithKnockOut(match.additionalPowerAfterMurder * value,
                                            match.additionalDistanceAfterMurder * value,
                                            match.additionalSideForceForBullet * value);
    }
    match.StartCoroutine(KillAnimation());
    if (match.PLayerRigid) {
        match.PLayerRigid->SetMass(match.PLayerRigid->mass() + match.additionalMass * value);
    }
    if (match.getMadBool) {
        match.tempKillCountForMadness += v;
    } else if (match.mainCamera) {
        match.cameraTargetPos = match.mainCamera->offset + glm::vec3(0.0f, 10.0f * value, -10.0f * value);
    }
}

template <class Family>
engine::Routine KnockOuts<Family>::SetFalse(Fighter bot) {
    co_await engine::WaitForSeconds(kBotRemovalDelay);
    if (!bot) {
        co_return;
    }
    if (engine::ParticleSystem* effect = match.EnemyDeath.Get()) {
        effect->transform().SetPosition(bot->transform().position());
        effect->transform().SetLocalScale(bot->transform().localScale());
        effect->Play();
    }
    bot->SetActive(false);
}

template <class Family>
void KnockOuts<Family>::PauseGameForKillAnimation() {
    // Madness keeps the fighters as they are; a player who is down has nothing to celebrate in, and the
    // lobby plays on until the revival or the loss.
    const bool playerDown = match.dead;
    if (!match.getMadBool && !playerDown) {
        match.HoldPlayer();
        match.roster.FreezeBots(true);
    }
    if (match.PlayerParticles) {
        match.PlayerParticles->Play();
    }
    match.playing = false;
    if (MatchRules<Family>::kKillFreezeHoldsBots && !playerDown) {
        match.roster.HoldBots(0.0f);
    }
    if (MatchRules<Family>::kBotsWalkOnPaths && !playerDown) {
        match.roster.HoldWalkers(0.0f, false);
    }
}

template <class Family>
engine::Routine KnockOuts<Family>::KillAnimation() {
    ++freezes;
    PauseGameForKillAnimation();
    co_await engine::WaitForSeconds(kStepSeconds);
    // The growth arrives in thirds; the field is read at each step, as a second kill may change it.
    const auto grow = [this] {
        if (match.realPlayer) {
            engine::Transform& player = match.realPlayer->transform();
            player.SetLocalScale(player.localScale() + match.playerTargetScale / 3.0f);
        }
    };
    const auto still = [this] {
        if (match.PLayerRigid) {
            match.PLayerRigid->SetVelocity(glm::vec3(0.0f));
        }
    };
    still();
    grow();
    still();
    co_await engine::WaitForSeconds(kStepSeconds);
    grow();
    still();
    co_await engine::WaitForSeconds(kStepSeconds);
    grow();
    if (match.playerMOve) {
        match.playerMOve->KeepRingSize(match.boosterTargetScaleRate);
    }
    if (match.playerShoot) {
        match.playerShoot->KeepRingSize(match.boosterTargetScaleRate);
    }
    --freezes;
    // Play resumes only for a player still in the match: a player who is down plays again after the
    // revival's countdown, and the win test waits until then.
    if (!match.gameWinBool && !match.dead) {
        match.playing = !match.countBool;
        match.ContinueGame();
        if (MatchRules<Family>::kKillFreezeHoldsBots) {
            match.roster.HoldBots(1.0f);
        }
        if (MatchRules<Family>::kBotsWalkOnPaths) {
            match.roster.HoldWalkers(1.0f, true);
        }
    }
}

template class KnockOuts<Family0>;
template class KnockOuts<Family1>;
template class KnockOuts<Family2>;
