// bots/PowerUp.h: makes a bot bigger and stronger with its kills: at creation for the kills it starts the
// match with, and after each knock-out credited to it.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include "game/MatchState.h"

namespace engine {
class Rigidbody;
}

template <class Family>
class BulletSpawnerT;
template <class Family>
class BotFieldOfViewT;
template <class Family>
class RandomMovementT;

template <class Family>
class PowerUpT : public engine::Component {
public:
    // False until the bot's first kill has changed its speed; reset at every match start.
    bool firstKillBool = false;

    // 0.01 s later (once Start has run) the bot gains `initialKill` steps of growth at once.
    void initializeSpecs(int initialKill);
    // A knock-out worth `botKillCount` was credited to this bot.
    void callPowerUp(int botKillCount);
    void ResetFirstKill() { firstKillBool = false; }
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine InitializeAfterStart(int initialKill);
    void ApplySpeed(int value);

    MatchStateT<Family>* manager = nullptr;
    engine::Ref<BulletSpawnerT<Family>> thisBulletSpawner;
    engine::Ref<BotFieldOfViewT<Family>> thisFieldOfView;
    engine::Ref<RandomMovementT<Family>> thisMovement;
    engine::Ref<engine::Rigidbody> thisRigidbody;
    bool botKilledBotBool = false;
};

class PowerUp final : public PowerUpT<Family0> {};
class PowerUp1 final : public PowerUpT<Family1> {};
class PowerUp2 final : public PowerUpT<Family2> {};
