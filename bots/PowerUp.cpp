// bots/PowerUp.cpp: a bot's growth with its kills.
#include "bots/PowerUp.h"

#include "engine/log.h"
#include "engine/physics.h"

#include "bots/BotFieldOfView.h"
#include "bots/RandomMovement.h"
#include "combat/BulletSpawner.h"
#include "combat/Growth.h"

namespace {
// Makes a bot stronger, heavier, farther-seeing and larger as it scores, by amounts taken from the
// match state. initializeSpecs applies the kills a bot begins with in one step after a short wait.
// callPowerUp adds the stat growth for new kills at once and raises a flag, on which Update
// enlarges the body frame by frame up to the target for the bot's slot. Missing components are
// skipped, and without a match state nothing grows.
constexpr float kInitialDelaySeconds = 0.01f;
constexpr float kGrowthPerFrame = 0.05f;
// World size of the booster rings, whatever the bot's size.
constexpr float kBoosterVisualWorldSize = 2.4f;

// Dividing by the parent's scale cancels it out: under a bot of scale 2 the local size is 1.2,
// which is 2.4 in the world. This needs a non-zero parent scale and no other scaling between the
// bot and the visual. The comparison avoids writing the transform when nothing changed.
void KeepWorldSize(engine::GameObject* visual, float parentScale) {
    const glm::vec3 size(kBoosterVisualWorldSize / parentScale);
    if (visual && visual->transform().localScale() != size) {
        visual->transform().SetLocalScale(size);
    }
}
} // namespace

template <class Family>
void PowerUpT<Family>::Start() {
    manager = MatchStateT<Family>::FindByTag(scene());
    thisBulletSpawner = GetComponent<BulletSpawnerT<Family>>();
    thisFieldOfView = GetComponent<BotFieldOfViewT<Family>>();
    thisMovement = GetComponent<RandomMovementT<Family>>();
    thisRigidbody = GetComponent<engine::Rigidbody>();
    firstKillBool = false;
}

template <class Family>
void PowerUpT<Family>::initializeSpecs(int initialKill) {
    StartCoroutine(InitializeAfterStart(initialKill));
}

template <class Family>
engine::Routine PowerUpT<Family>::InitializeAfterStart(int initialKill) {
    // Called right after the bot is made, before its Start; by the end of the wait Start has run.
    co_await engine::WaitForSeconds(kInitialDelaySeconds);
    engine::Log::Line("initialKill : ", initialKill);
    if (!manager) {
        co_return;
    }
    // The amounts are added to the present values, so a second call would add its growth on top.
    // Unlike callPowerUp, this path leaves the kill count, name panel height and side force alone.
    const auto n = static_cast<float>(initialKill);
    if (thisBulletSpawner) {
        thisBulletSpawner->BulletForceBot0 += manager->additionalPowerAfterMurder * n;
        thisBulletSpawner->BulletDestroyDistance += manager->additionalDistanceAfterMurder * n;
    }
    if (thisFieldOfView) {
        thisFieldOfView->viewRadius += manager->additionalFieldOfView * n;
    }
    if (thisRigidbody) {
        thisRigidbody->SetMass(thisRigidbody->mass() + manager->additionalMass * n);
    }
    // The size jumps here in one step and does not wait for a target scale.
    transform().SetLocalScale(transform().localScale() + glm::vec3(manager->SizeIncreaseRate * n));
    // Lets ApplySpeed handle the starting kills as a first score. With 0 starting kills the flag
    // stays false, and the first real kill takes that role.
    firstKillBool = false;
    if (initialKill > 0) {
        ApplySpeed(initialKill);
    }
}

// The argument is the number of new kills, not the total: with killCount at 4, a call with 2
// leaves 6.
template <class Family>
void PowerUpT<Family>::callPowerUp(int botKillCount) {
    if (!manager) {
        return;
    }
    const auto k = static_cast<float>(botKillCount);
    if (thisBulletSpawner) {
        thisBulletSpawner->BulletForceBot0 += manager->additionalPowerAfterMurder * k;
        thisBulletSpawner->BulletDestroyDistance += manager->additionalDistanceAfterMurder * k;
        thisBulletSpawner->sideForceForBullet += manager->additionalSideForceForBullet * k;
        thisBulletSpawner->NamePanelHeight += botKillCount;
        thisBulletSpawner->killCount += botKillCount;
    }
    if (thisFieldOfView) {
        thisFieldOfView->viewRadius += manager->additionalFieldOfView * k;
        // The next scan, at most 0.2 s away, refills it with the larger radius.
        thisFieldOfView->visibleTargets.clear();
    }
    if (thisRigidbody) {
        thisRigidbody->SetMass(thisRigidbody->mass() + manager->additionalMass * k);
    }
    botKilledBotBool = true;
    ApplySpeed(botKillCount);
}

// The flag is passed on before it is set, so the first call after a reset hands over false and
// later calls hand over true. It is set even for a bot without movement.
template <class Family>
void PowerUpT<Family>::ApplySpeed(int value) {
    if (thisMovement && manager) {
        thisMovement->speed =
            SpeedAfterScoring(thisMovement->speed, manager->firstSpeed, firstKillBool, value);
    }
    firstKillBool = true;
}

template <class Family>
void PowerUpT<Family>::Update() {
    // Only x is read, which relies on the bot being scaled evenly. The rings are handled before
    // the early returns below, because they must keep their size whether or not the bot is
    // growing.
    const float scale = transform().localScale().x;
    if (thisMovement) {
        KeepWorldSize(thisMovement->speedUpBoosterObject, scale);
    }
    if (thisBulletSpawner) {
        KeepWorldSize(thisBulletSpawner->waterRangeObject, scale);
    }
    if (!botKilledBotBool || !manager || !thisBulletSpawner) {
        return;
    }
    const int slot = thisBulletSpawner->BotID;
    // Returning here, or at the zero check below, leaves the flag raised, so growth begins once a
    // usable target is there.
    if (slot < 0 || slot >= static_cast<int>(manager->botTargetScale.size())) {
        return;
    }
    const glm::vec3 targetScale = manager->botTargetScale[static_cast<size_t>(slot)];
    // A zero target counts as not set. Without this check, a bot of positive size would pass the
    // final comparison after one step and stop growing.
    if (targetScale == glm::vec3(0.0f)) {
        return;
    }
    // Per frame, not per second: a bot grows faster at higher frame rates.
    const glm::vec3 grown = transform().localScale() + glm::vec3(kGrowthPerFrame);
    transform().SetLocalScale(grown);
    // Checked after the step, so the bot can end slightly above its target: from 1.00 towards 1.12
    // it goes 1.05, 1.10, 1.15 and stops.
    if (grown.y >= targetScale.y) {
        botKilledBotBool = false;
    }
}

template <class Family>
void PowerUpT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("firstKillBool", firstKillBool);
}

template class PowerUpT<Family0>;
template class PowerUpT<Family1>;
template class PowerUpT<Family2>;
