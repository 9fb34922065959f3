// tests/support/BotFixture.h: a small code-built arena for the bots: floors of real colliders, the player,
// bots made from a template like the game's, and a stand-in for the match controller with wander points.
// Frames are stepped at 1/60 s. Free of the test framework, so benchmarks build on it too.
//
//   test::BotArena arena;              // layers, the controller stand-in, nothing else yet
//   arena.BuildLobby(2);               // floor, player, four wander points, two bots in a ring
//   arena.Match().playing = true;
//   arena.RunFor(3.0f);
//   arena.Movement(0).AiOptions;       // the bots' parts by slot
#pragma once

#include "engine/physics.h"
#include "engine/scene.h"

#include "bots/BotFieldOfView.h"
#include "bots/PowerUp.h"
#include "bots/RandomMovement.h"
#include "combat/BulletSpawner.h"
#include "game/MatchState.h"
#include "support/TestRuntime.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace test {

// The match controller as the bots see it: its public state, plus a fall booking like the real one's
// (one knock-out per frame, lowest slot first; the last hitter named by the credit key is grown), so that
// long runs play whole matches.
class MatchDouble final : public engine::Component, public MatchStateT<Family0> {
public:
    bool bookFalls = true;
    int knockOuts = 0;
    int creditedKnockOuts = 0;

protected:
    void Update() override;

private:
    void BookKnockOut(engine::GameObject& bot, BulletSpawner& gun);
};

class BotArena {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;
    static constexpr float kFighterScale = 3.0f;
    // A fighter's centre above a floor whose top is at height 0 (capsule of height 2 at scale 3).
    static constexpr float kStandHeight = 3.0f;

    explicit BotArena(uint64_t seed = 7);
    BotArena(const BotArena&) = delete;
    BotArena& operator=(const BotArena&) = delete;

    // A 60 × 60 floor, the player at its south side, four wander points with ChangeTarget volumes and
    // `bots` bots on a ring around the centre, facing outward.
    void BuildLobby(int bots);

    // A box whose top face is centred on `topCenter`.
    engine::GameObject& AddFloor(const glm::vec3& topCenter, const glm::vec2& size);
    // The player: a dynamic capsule tagged "player" on the fighters' layer; `Player()` afterwards.
    engine::GameObject& AddPlayer(const glm::vec3& position);
    // A wander point of the controller, optionally with a ChangeTarget trigger volume.
    engine::GameObject& AddWanderPoint(const glm::vec3& position, bool changeTargetVolume = true);
    // The next bot slot, made as the roster makes one (scale 3, slot, credit key, starting strength);
    // its gun stays silent.
    engine::GameObject& AddBot(const glm::vec3& position, int startingKills = 0,
                               const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Destroys every bot at the end of this frame and empties the lobby.
    void ClearBots();
    engine::GameObject& AddCamera(const glm::vec3& position, const glm::quat& rotation);

    void Frames(int count);
    void RunFor(float seconds);

    MatchDouble& Match() { return *mMatch; }
    engine::GameObject& Player() { return *mPlayer; }
    int BotCount() const { return static_cast<int>(mMatch->bots.size()); }
    engine::GameObject& Bot(int slot) { return *mMatch->bots[static_cast<size_t>(slot)]; }
    BulletSpawner& Gun(int slot) { return *Bot(slot).GetComponent<BulletSpawner>(); }
    RandomMovement& Movement(int slot) { return *Bot(slot).GetComponent<RandomMovement>(); }
    BotFieldOfView& Sight(int slot) { return *Bot(slot).GetComponent<BotFieldOfView>(); }
    PowerUp& Growth(int slot) { return *Bot(slot).GetComponent<PowerUp>(); }
    engine::Rigidbody& Body(engine::GameObject& fighter) {
        return *fighter.GetComponent<engine::Rigidbody>();
    }

    engine::Scene& scene() { return mRuntime.scene(); }
    engine::SceneRuntime& runtime() { return mRuntime.runtime; }
    engine::PhysicsWorld& physics() { return *mPhysics; }
    engine::PrefStore& prefs() { return mRuntime.prefs; }

private:
    TestRuntime mRuntime;
    engine::PhysicsWorld* mPhysics = nullptr;
    MatchDouble* mMatch = nullptr;
    engine::GameObject* mPlayer = nullptr;
    engine::Template mBotTemplate;
};

} // namespace test
