// bots/RandomMovement.h: the brain and legs of one bot. Each physics step it decides where the bot goes
// (roam, stalk or hunt, with contact escape and edge fall-back on top), turns it, and moves it a bounded
// distance toward that goal; it caps the velocity water gives the body, probes the floor ahead and behind,
// slows the bot while it touches another fighter, and takes speed pickups.
//
// In an arena divided into regions the bot belongs to a region: it roams that region's wander points,
// prefers the opponents there, follows wander points that lead into the next region, and, as the last bot
// with the player elsewhere, is carried into the player's region.
#pragma once

#include "engine/navigation.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include "game/MatchState.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {
class ParticleSystem;
} // namespace engine

template <class Family>
class BotFieldOfViewT;
class WanderingDestinationSetter;

// A wander point's trigger volume whose flag is up while a bot stands in it: a bot entering raises it, and
// the first bot to leave lowers it, even with another still inside (the flag belongs to the volume).
class BotInVolumeFlag : public engine::Component {
protected:
    explicit BotInVolumeFlag(bool& flag)
        : mFlag(flag) {}
    void Start() override { mFlag = false; }
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    bool& mFlag;
};

// On a wander point: while a bot is inside, every bot heading for this point picks a new one.
class ChangeTarget final : public BotInVolumeFlag {
public:
    bool changeTargetBool = false;
    ChangeTarget()
        : BotInVolumeFlag(changeTargetBool) {}
    void Fields(engine::FieldWriter& out) const override { out.Field("changeTargetBool", changeTargetBool); }
};

// On a wander point of an arena of regions: while a bot is inside, every bot heading for this point goes
// on into region nextRegionID.
class ChangeRegion final : public BotInVolumeFlag {
public:
    bool changeRegionBool = false;
    int nextRegionID = 0;
    ChangeRegion()
        : BotInVolumeFlag(changeRegionBool) {}
    void Fields(engine::FieldWriter& out) const override {
        out.Field("changeRegionBool", changeRegionBool);
        out.Field("nextRegionID", nextRegionID);
    }
};

// What a bot of an arena divided into regions knows beyond the others: nothing in the other families.
template <class Family, bool = kHasRegions<Family>>
struct RegionMind {};

template <class Family>
struct RegionMind<Family, true> {
    // The bot's region: set at creation, changed by ChangeRegion points, region markers and the transport.
    int regionID = 0;
    // The other bots of the bot's region.
    std::vector<engine::Ref<engine::GameObject>> alivePlayersWithSameID;
    // The way of moving drawn at the start of a survive match, restored while the region allows it.
    int FirstAiOptionRemember = 0;
    engine::Ref<engine::ParticleSystem> transportationSystem;
    // The transport freeze: how long it still holds the bot, whether it runs, and the hunt's speed factor
    // (0 while it runs).
    float timerForTransportation = 2.0f;
    bool StartTimerForTransportationBool = false;
    float speedMultiplierBeforeTransportation = 1.0f;
};

template <class Family>
class MoveSpinnerT;

template <class Family>
class RandomMovementT : public engine::Component, public RegionMind<Family> {
public:
    float speed = 10.0f;
    float maxSpeed = 20.0f;
    float rotationDamping = 2.0f;
    int raycastDistance = 10;
    // Layers that count as floor for the edge probes.
    uint32_t MAsk = 0;
    float boosterMultiplier = 1.0f;
    engine::Ref<engine::GameObject> speedUpBoosterObject;
    engine::Ref<engine::ParticleSystem> speedUpBoosterEffect;
    // 0 roam, 1 stalk, 2 hunt; any other value makes the bot stand still.
    int AiOptions = 0;
    engine::Ref<engine::GameObject> target;
    std::vector<engine::Ref<engine::GameObject>> points;
    engine::Ref<engine::GameObject> targetToTrack;
    std::vector<engine::Ref<engine::GameObject>> alivePlayers;
    float timerForLooking = 0.0f;
    int weightedLuckNumber = 0;
    bool LastBotTargetPlayer = false;
    bool collisionWithPlayer = false;
    glm::vec3 dirBotToBot{0.0f};
    glm::vec3 lookDirection{0.0f};
    // The edge probe ahead / behind found no floor in the last step.
    bool emptySpaceDetected1 = false;
    bool emptySpaceDetected2 = false;
    engine::RaycastHit hit;
    engine::RaycastHit hit1;
    // The bot's normalized forward axis as of the previous step: where the edge probes start.
    glm::vec3 moveDirection{0.0f};
    int remainingBotCount = 0;
    // 1 classic mode, 2 survive mode.
    int classicOrSurvive = 1;
    engine::Ref<engine::GameObject> player;
    int speedBoosterCount = 0;
    int Gender = 0;
    // Path-walking families: the agent that moves and turns the bot, taken at start.
    engine::Ref<engine::NavAgent> ai;

    // The gender of the look the bot wears, which its name is drawn to match.
    void SetGender(int gender) { Gender = gender; }
    void SetTarget(const engine::Ref<engine::GameObject>& wanderPoint) { target = wanderPoint; }
    // Every wander point out of play: the entries are cleared and the list keeps its length.
    void ClearPoints() {
        for (engine::Ref<engine::GameObject>& point : points) {
            point = nullptr;
        }
    }
    // A replay starts the bot at `startSpeed` with the way of moving `aiOption`.
    void ResetForReplay(float startSpeed, int aiOption) {
        speed = startSpeed;
        AiOptions = aiOption;
    }

    // Turn toward the wander target / toward a fighter, by one physics step's share.
    void LookForward();
    void LookAtTargetInFieldOfView(const engine::GameObject& fighter);
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine getBotsAndPlayer();
    engine::Routine SetBoosterBool();

    void SweepKnockedOut();
    // The arenas of regions: the opening choice of target and way of moving, the survive rule that puts
    // the opening choice back, the last bot's transport and its freeze, and the switch at a ChangeRegion
    // point.
    void ChooseInRegion();
    void RestoreSurviveChoice();
    void Transport();
    void RunTransportFreeze(float step);
    void FollowChangeRegion();
    int PlayerRegion() const;
    int RegionOf(const engine::GameObject& bot) const;
    engine::GameObject* DrawFromRegion() const;
    // The factor a hunting bot's moves take: 0 while the transport freeze holds it.
    float HuntHold() const;
    // The path-walking families' step: the agent, the patrol and the destination setter do the moving.
    void WalkPaths(float step);
    void Follow(engine::GameObject* fighter);
    void SetPatrolling(bool patrolling);
    void KeepTargets();
    void ApplyLastBotRule();
    void Steer(float step);
    void Roam(float step);
    void Stalk(float step);
    void Hunt(float step);
    void AdvanceToward(const engine::GameObject* goal, float rate, float step);
    void CapVelocity();
    void ProbeEdges();
    engine::GameObject* DrawWanderPoint() const;
    engine::GameObject* DrawKnownFighter() const;
    engine::GameObject* WeightedPick();

    float firstSpeed = 10.0f;
    int botID = 0;
    MatchStateT<Family>* manager = nullptr;
    engine::Ref<engine::Rigidbody> RBody;
    engine::Ref<BotFieldOfViewT<Family>> mSight;
    engine::RoutineHandle waypointHandle;
    engine::Ref<engine::Patrol> mPatrol;
    engine::Ref<WanderingDestinationSetter> mSetter;
    engine::Ref<MoveSpinnerT<Family>> mPlayerMovement;
};

class RandomMovement final : public RandomMovementT<Family0> {};
class RandomMovement1 final : public RandomMovementT<Family1> {};
// A bot of the arenas whose floors fall away: it carries a NavAgent, a Patrol and a
// WanderingDestinationSetter, which do its walking; no edge probes, no turning of its own, no direct advance.
class RandomMovement2 final : public RandomMovementT<Family2> {};
