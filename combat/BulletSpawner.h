// combat/BulletSpawner.h: a bot's water gun, and its identity on screen (name panel with name and flag),
// its lobby slot and its kill count. It sprays from the bot's creation until its knock-out.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include "combat/ScreenLabel.h"
#include "game/MatchState.h"
#include "services/GameSounds.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace engine {
class Camera;
class Collider;
class ParticleSystem;
} // namespace engine

template <class Family>
class BulletSpawnerT : public engine::Component, public NamePlateCarrier {
public:
    const engine::Template* NamePanelPrefab = nullptr;
    engine::Ref<engine::GameObject> NamePanel;
    // World height of the name panel above the bot; raised by the bot's kills.
    int NamePanelHeight = 10;
    engine::Ref<engine::GameObject> waterRangeObject;
    engine::Ref<engine::ParticleSystem> waterRangeEffect;
    float BulletForceBot0 = 800.0f;
    std::string botName;
    engine::Sprite flag;
    float BulletDestroyDistance = 24.0f;
    // BulletDestroyDistance × the booster multiplier, recomputed every frame.
    float BulletDestroyDistanceWithBoost = 24.0f;
    float sideForceForBullet = 300.0f;
    int killCount = 0;
    // One projectile template per bot slot; the bot uses element BotID.
    std::vector<const engine::Template*> stuffPrefabs;
    int BotID = 0;
    bool dead = false;

    void BotFire();
    void BotFiredEnd();
    // The most of this gun's drops in the air at once (its pool's peak): both nozzles at their fastest.
    static int MostDropsInFlight();

    // Takes lobby slot `slot` with no kills and starts spraying.
    void JoinLobby(int slot);
    // The online player this bot is dressed as; a missing flag keeps the current one.
    void TakeIdentity(const std::string& name, const engine::Sprite* playerFlag);
    void SetKills(int kills) { killCount = kills; }
    void SetBaseWaterForce(float force) { BulletForceBot0 = force; }
    // Out of the match: the gun stops and the name panel goes.
    void KnockOut();
    // Back in for a replay with the strength a match starts with.
    void ResetForReplay(float force, float range);
    void FireTrigger1();
    void FireTrigger2();
    void EndFireTrigger1();
    void EndFireTrigger2();
    void SpawnBullet1();
    void SpawnBullet2();

    const engine::GameObject* NamePlateObject() const override { return NamePanel.Get(); }
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    SprayLoop spray;
    engine::Routine SetBoosterBool();
    // One drop at the muzzle distance plus a random 0 to `muzzleSpread`.
    void Spawn(float muzzleSpread);

    float boosterMultiplier = 1.0f;
    NamePlate plate;
    glm::vec3 botPos{0.0f};
    glm::vec3 botDirection{0.0f};
    glm::quat botRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float spawnDistance = 1.5f;
    int waterBoosterCount = 0;
    engine::RoutineHandle waypointHandle;
};

class BulletSpawner final : public BulletSpawnerT<Family0> {};
class BulletSpawner1 final : public BulletSpawnerT<Family1> {};
class BulletSpawner2 final : public BulletSpawnerT<Family2> {};
