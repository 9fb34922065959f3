// bots/BotFieldOfView.h: a bot's sight. Every 0.2 s it lists the fighters inside a sphere around the bot
// and a cone around its facing, and raises a flag when it saw anyone. There is no line-of-sight test: a
// fighter behind an obstacle is seen whenever it is inside the sphere and the cone.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include "game/Family.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
}

template <class Family>
class BulletSpawnerT;

template <class Family>
class BotFieldOfViewT : public engine::Component {
public:
    float viewRadius = 15.0f;
    // Full opening angle of the cone in degrees; a fighter is inside when its angle from the bot's forward
    // axis is below half of it.
    float viewAngle = 45.0f;
    // The layers whose colliders count as fighters (the player and the bots only).
    uint32_t targetMask = 0;
    // The latest scan's fighters, in the order the physics query returned their colliders.
    std::vector<engine::Ref<engine::GameObject>> visibleTargets;
    bool dontMoveToThatDirectionBool = false;
    engine::Ref<BulletSpawnerT<Family>> thisBulletSpawner;

    // How far and how wide the bot sees; harder levels see farther.
    void SetSight(float radius, float angle) {
        viewRadius = radius;
        viewAngle = angle;
    }

    void FindVisibleTargets();
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;

private:
    engine::Routine FindTargetsWithDelay(float delay);

    int botID = 0;
    std::vector<engine::Collider*> mHits;
};

class BotFieldOfView final : public BotFieldOfViewT<Family0> {};
class BotFieldOfView1 final : public BotFieldOfViewT<Family1> {};
class BotFieldOfView2 final : public BotFieldOfViewT<Family2> {};
