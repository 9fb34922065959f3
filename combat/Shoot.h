// combat/Shoot.h: the player's water gun. Once the match controller starts it, it sprays without pause
// from two nozzles (repeating calls scheduled by name) until the controller stops it; each shot is a
// pooled Bullet flying along the fighter's facing.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include "game/MatchState.h"
#include "services/GameSounds.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace engine {
class Collider;
class ParticleSystem;
} // namespace engine

template <class Family>
class ShootT : public engine::Component {
public:
    engine::Ref<engine::GameObject> waterRangeObject;
    engine::Ref<engine::ParticleSystem> waterRangeEffect;
    // Range multiplier: 1.7 while a water-range booster runs (or for the whole match when chosen before it).
    float boosterMultiplier = 1.0f;
    // Projectile templates: nozzles 1 and 2 use element 0; the seven-stream volley uses elements 0 to 6.
    std::vector<const engine::Template*> stuffPrefabs;
    float BulletForcePlayer = 800.0f;
    float BulletDestroyDistance = 24.0f;
    // BulletDestroyDistance × boosterMultiplier, recomputed every frame.
    float BulletDestroyDistanceWithBoost = 24.0f;
    float sideForceForBullet = 300.0f;
    // The player's knock-outs in this match (shown on the win screen).
    int killCount = 0;
    bool waterBoosterBool = false;

    // Start nozzles 1 and 2 / stop them.
    void PlayerFire();
    void PlayerFiredEnd();

    // The water chosen before the match: the booster's range and ring for the whole match.
    void StartMatchBooster(float multiplier);
    // Back to the strength a match starts with; the knock-out tally starts again too.
    void ResetStrength(float force, float range);
    void ResetKills() { killCount = 0; }
    // A knock-out by the player makes the water push harder, reach farther and spread wider.
    void GrowWithKnockOut(float forceGain, float rangeGain, float sideGain);
    // Madness multiplies the range by kMadnessRange and the push by kMadnessForce until it ends.
    static constexpr float kMadnessRange = 6.0f;
    static constexpr float kMadnessForce = 5.0f;
    void EnterMadness();
    void LeaveMadness();
    void KeepRingSize(float rate);
    void HideRangeRing();
    // Ends a pickup's boost at once (a fall stops its timer with the fighter); a whole-match choice stays.
    void EndPickupBoost();
    // One nozzle each: scheduled by the names "SpawnBullet1" … "SpawnBullet8". Only the plain gun has
    // nozzles past the two the match uses.
    static constexpr int kNozzleCount = kHasVolley<Family> ? 8 : 2;
    void FireTrigger(int nozzle);
    void EndFireTrigger(int nozzle);
    // The most of the player's drops in the air at once (its pool's peak): the two nozzles a match fires,
    // at their fastest.
    static int MostDropsInFlight();
    void SpawnBullet(int nozzle);
    // The seven-stream volley: one projectile from each of stuffPrefabs[0..6].
    void SpawnBulletVolley() requires kHasVolley<Family>;

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine SetBoosterBool();
    SprayLoop spray;

    MatchStateT<Family>* manager = nullptr;
    glm::vec3 playerPos{0.0f};
    glm::vec3 playerDirection{0.0f};
    glm::quat playerRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float spawnDistance = 1.5f;
    int waterBoosterCount = 0;
    engine::RoutineHandle waypointHandle;
};

class Shoot final : public ShootT<Family0> {};
class Shoot1 final : public ShootT<Family1> {};
class Shoot2 final : public ShootT<Family2> {};
