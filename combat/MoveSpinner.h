// combat/MoveSpinner.h: the player's movement. Each physics step it turns the fighter toward the stick,
// advances it along its facing at a steady speed while the match is played (the fighter never stops on
// its own: the stick only steers), caps the velocity water gives the body and keeps the fighter within a
// band of heights. After each frame it keeps the player's name panel above the fighter on screen. It
// crawls while pressed against a bot and takes speed pickups.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include "combat/ScreenLabel.h"
#include "game/MatchState.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {
class Camera;
class Collider;
class Joystick;
class ParticleSystem;
class RectTransform;
class Rigidbody;
struct Collision;
} // namespace engine

// In an arena divided into regions the player's movement knows the region the player is in (0 at the
// start; region markers set it). The other families have no regions.
template <class Family, bool = kHasRegions<Family>>
struct PlayerRegion {};
template <class Family>
struct PlayerRegion<Family, true> {
    int regionID = 0;
};

template <class Family>
class MoveSpinnerT : public engine::Component, public NamePlateCarrier, public PlayerRegion<Family> {
public:
    const engine::Template* NamePanelPrefab = nullptr;
    engine::Ref<engine::GameObject> NamePanel;
    // World height of the name panel over the fighter; raised by the player's knock-outs.
    int NamePanelHeight = 14;
    // The fighter's normalized facing as of the previous physics step: the direction of the next advance.
    glm::vec3 moveDirection{0.0f};
    glm::vec3 movement{0.0f};
    float speed = 5.0f;
    float maxSpeed = 20.0f;
    float JoystickSens = 20.0f;
    engine::Ref<engine::GameObject> speedUpBoosterObject;
    engine::Ref<engine::ParticleSystem> speedUpBoosterEffect;
    engine::Ref<engine::ParticleSystem> ring;
    engine::Ref<engine::ParticleSystem> rotateRing;
    engine::Ref<engine::Joystick> joystick;
    // 1.7 while a speed booster runs (or for the whole match when chosen before it).
    float boosterMultiplier = 1.0f;
    bool speedBoosterBool = false;

    // Survive mode runs the player faster for the whole match.
    void SpeedUpForSurvive(float factor) { speed *= factor; }
    void ShowPlayerName(const std::string& name);
    void ShowNamePanel(bool shown);
    // The speed chosen before the match: the booster's speed and ring for the whole match.
    void StartMatchBooster(float multiplier);
    // A knock-out by the player: the new speed, and the name panel raised over the grown fighter.
    void ScoreKnockOut(float newSpeed, int panelRise);
    void KeepRingSize(float rate);
    void HideSpeedRing();
    // Ends a pickup's boost at once (a fall stops its timer with the fighter); a whole-match choice stays.
    void EndPickupBoost();
    // A replay starts at `startSpeed` with the spinning rings playing again.
    void ResetForReplay(float startSpeed);

    const engine::GameObject* NamePlateObject() const override { return NamePanel.Get(); }
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine SetBoosterBool();

    float firstSpeed = 5.0f;
    float h = 0.0f;
    float v = 0.0f;
    MatchStateT<Family>* manager = nullptr;
    bool collisionWithBot = false;
    engine::Ref<engine::Rigidbody> RBody;
    NamePlate plate;
    int speedBoosterCount = 0;
    engine::RoutineHandle waypointHandle;
};

class MoveSpinner final : public MoveSpinnerT<Family0> {};
class MoveSpinner1 final : public MoveSpinnerT<Family1> {};
class MoveSpinner2 final : public MoveSpinnerT<Family2> {};
