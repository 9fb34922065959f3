// screens/MainMenuBullet.h: the main menu's decoration: the menu character sprays water droplets without end.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"

#include "combat/ObjectPool.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace engine {
class Rigidbody;
}

// On the menu character: two streams of pooled droplets along its facing.
class MainMenuBullet final : public engine::Component {
public:
    float BulletForceBot0 = 800.0f; // kept for the scene's values; the jet does not use it
    float boosterMultiplier = 1.0f;
    float BulletDestroyDistance = 24.0f;
    float BulletDestroyDistanceWithBoost = 24.0f;
    std::vector<const engine::Template*> stuffPrefabs;
    // The index of the droplet template used.
    int BotID = 0;

    void BotFire();
    void BotFiredEnd();
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;

private:
    void Spawn(float extraDistance);

    glm::vec3 botPos{0.0f};
    glm::vec3 botDirection{0.0f};
    glm::quat botRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float spawnDistance = 1.5f;
};

// One droplet of the menu's jet.
class MainMenuBlt final : public PooledObject {
public:
    float speed = 5.0f;
    float sideForce = 1.0f;

    void DisableParticle();
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    engine::Ref<engine::Rigidbody> mBody;
    float sideForcex = 0.0f;
};
