// combat/Bullet.h: one drop of the player's water: flies straight, drifts a little sideways, pushes the
// bot it hits along its flight and records the player as that bot's last hitter; back to the pool after
// 3 seconds, on leaving the gun's range, or on a hit.
#pragma once

#include "engine/object.h"

#include "combat/ObjectPool.h"
#include "game/MatchState.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

template <class Family>
class ShootT;
class WaterSplashes;

template <class Family>
class BulletT : public PooledObject {
public:
    // Flight speed in world units per second; templates may carry their own.
    float speed = 5.0f;
    float forceToApply = 0.0f;
    float sideForce = 1.0f;
    std::string whoFiredMeName;
    int bulletID = 0;

    static constexpr float kLifeSeconds = 3.0f;

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::GameObject> player;
    engine::Ref<ShootT<Family>> playerShoot;
    MatchStateT<Family>* manager = nullptr;
    engine::Ref<engine::Rigidbody> body;
    float bulletForce = 0.0f;
    float sideForcex = 0.0f;
    glm::vec3 firstPos{0.0f};
    engine::Ref<engine::GameObject> WhoFiredMe;
    engine::Ref<WaterSplashes> splashes;
};

class Bullet final : public BulletT<Family0> {};
class Bullet1 final : public BulletT<Family1> {};
class Bullet2 final : public BulletT<Family2> {};
