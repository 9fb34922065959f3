// bots/BotFieldOfView.cpp: a bot's sight.
#include "bots/BotFieldOfView.h"

#include "engine/physics.h"

#include "bots/FieldOfView.h"
#include "combat/BulletSpawner.h"

// Start looks up the bot's gun, keeps its slot and starts a coroutine that calls
// FindVisibleTargets once per scan period. A scan drops the previous results, asks the physics
// world for the colliders in the sphere, and keeps the fighters in the cone that are the player or
// carry a gun with another slot. The list and the flag are refilled together, so right after a
// scan the flag is up exactly when the list has entries.
template <class Family>
void BotFieldOfViewT<Family>::Start() {
    thisBulletSpawner = GetComponent<BulletSpawnerT<Family>>();
    // No fighter has a negative slot, so a bot without a gun leaves out only colliders without one.
    botID = thisBulletSpawner ? thisBulletSpawner->BotID : -1;
    // The first scan comes a full period later, so the resets below cannot wipe its result.
    StartCoroutine(FindTargetsWithDelay(sight::kScanPeriodSeconds));
    dontMoveToThatDirectionBool = false;
    visibleTargets.clear();
    mHits.reserve(sight::kMostInSight);
    visibleTargets.reserve(sight::kMostInSight);
}

template <class Family>
engine::Routine BotFieldOfViewT<Family>::FindTargetsWithDelay(float delay) {
    return sight::ScanOnSchedule(*this, delay);
}

template <class Family>
void BotFieldOfViewT<Family>::FindVisibleTargets() {
    visibleTargets.clear();
    dontMoveToThatDirectionBool = false;
    runtime().template Get<engine::PhysicsWorld>().OverlapSphere(transform().position(), viewRadius,
                                                                 targetMask, mHits);
    for (engine::Collider* collider : mHits) {
        engine::GameObject& fighter = collider->gameObject();
        // The fighter's own position is tested, not the nearest point of its collider. With the
        // default 45 degrees, a fighter 20 degrees off the axis passes (20 < 22.5) and one 30
        // degrees off is skipped.
        if (!sight::InCone(transform(), fighter.transform().position(), viewAngle)) {
            continue;
        }
        if (!fighter.CompareTag("player")) {
            // The bot's own collider always lies in its sphere; its slot tells it apart.
            const auto* gun = fighter.GetComponent<BulletSpawnerT<Family>>();
            if (!gun || gun->BotID == botID) {
                continue;
            }
        }
        visibleTargets.emplace_back(&fighter);
        dontMoveToThatDirectionBool = true;
    }
}

template <class Family>
void BotFieldOfViewT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("viewRadius", viewRadius);
    out.Field("viewAngle", viewAngle);
    out.Field("targetMask", targetMask);
    out.Field("visibleTargets", visibleTargets);
    out.Field("dontMoveToThatDirectionBool", dontMoveToThatDirectionBool);
    out.Field("thisBulletSpawner", thisBulletSpawner);
}

template class BotFieldOfViewT<Family0>;
template class BotFieldOfViewT<Family1>;
template class BotFieldOfViewT<Family2>;
