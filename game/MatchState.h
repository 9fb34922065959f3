// game/MatchState.h: the match controller's public state that the arena's fighters and objects read
// every frame (is the fight on, is madness running, the growth tuning, the lobby).
//
// The controller (match/GameManager.h) derives from it and writes it; the folders below the match
// (combat, bots, screens, services) read it without depending on the controller. Fields keep the
// controller's names. A component finds its family's controller once, at wake-up or start, by the tag
// "manager" or by the object name "GameManager".
#pragma once

#include "engine/object.h"
#include "engine/scene.h"

#include "game/Family.h"

#include <glm/glm.hpp>

#include <type_traits>
#include <vector>

using WanderPointList = std::vector<engine::Ref<engine::GameObject>>;

// One region's wander points, in an arena divided into regions.
struct EnemyPoints {
    WanderPointList enemyPoints;
};

// The controller's wander points: one list for the arena, or one record per region.
template <class Family>
using WanderPointsOf = std::conditional_t<kHasRegions<Family>, std::vector<EnemyPoints>, WanderPointList>;

template <class Family>
class MatchStateT {
public:
    virtual ~MatchStateT() = default;

    // The fight is running: false before and during the countdown, during the kill freeze and after the end.
    bool playing = false;
    bool getMadBool = false;
    // Set while an in-place replay is being set up; projectiles drawn then go straight back to their pool.
    bool restartGameBool = false;

    // Growth per credited knock-out.
    float SizeIncreaseRate = 0.5f;
    float additionalPowerAfterMurder = 500.0f;
    float additionalDistanceAfterMurder = 2.0f;
    float additionalFieldOfView = 2.0f;
    float additionalMass = 0.3f;
    float additionalSideForceForBullet = 40.0f;
    // The base movement speed every fighter's kills are measured against.
    float firstSpeed = 10.0f;

    // Slot i holds the bot whose BotID is i; filled at match start.
    std::vector<engine::Ref<engine::GameObject>> bots;
    int remainingBot = 0;
    WanderPointsOf<Family> enemyPoints;
    // Per bot slot: the size a scoring bot grows to.
    std::vector<glm::vec3> botTargetScale;
    // The player's character model, handed over by the player's character settings at start.
    engine::Ref<engine::GameObject> PlayerModel;

    // The wander points of region `regionID`; none for an index that names no region.
    const WanderPointList& RegionPoints(int regionID) const requires kHasRegions<Family> {
        static const WanderPointList kNone;
        return regionID >= 0 && regionID < static_cast<int>(enemyPoints.size())
                   ? enemyPoints[static_cast<size_t>(regionID)].enemyPoints
                   : kNone;
    }

    static MatchStateT* FindByTag(const engine::Scene& scene) { return On(scene.FindWithTag("manager")); }
    static MatchStateT* FindByName(const engine::Scene& scene) { return On(scene.Find("GameManager")); }

private:
    static MatchStateT* On(engine::GameObject* object) {
        return object ? object->GetComponent<MatchStateT>() : nullptr;
    }
};
