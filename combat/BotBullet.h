// combat/BotBullet.h: one drop of a bot's water: pushes the player or another bot along its flight and
// records its shooter as that fighter's last hitter; passes through its own shooter; lives 2 seconds.
#pragma once

#include "engine/object.h"

#include "combat/ObjectPool.h"
#include "game/MatchState.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

template <class Family>
class BulletSpawnerT;
class WaterSplashes;

template <class Family>
class BotBulletT : public PooledObject {
public:
    float speed = 5.0f;
    // The BotID of the bot whose template this is (set on the template).
    int bulletID = 0;
    engine::Ref<engine::GameObject> WhoFiredMe;
    float sideForce = 1.0f;

    static constexpr float kLifeSeconds = 2.0f;

    engine::Rigidbody* Body() const { return mBody.Get(); }
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // A push along the flight, while the fight is on.
    void Push(engine::Collider& struck);
    void Splash();

    engine::Ref<engine::GameObject> shooterFound;
    MatchStateT<Family>* manager = nullptr;
    engine::Ref<engine::Rigidbody> mBody;
    engine::Ref<BulletSpawnerT<Family>> whoFiredMeBulletSpawner;
    engine::Ref<WaterSplashes> splashes;
    float bulletForce = 0.0f;
    float sideForcex = 0.0f;
};

class BotBullet final : public BotBulletT<Family0> {};
class BotBullet1 final : public BotBulletT<Family1> {};
class BotBullet2 final : public BotBulletT<Family2> {};
