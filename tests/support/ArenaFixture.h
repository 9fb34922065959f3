// tests/support/ArenaFixture.h: a small arena built in code for game tests and benchmarks.
//
// What it holds: a round floor on the floor layer, the match controller's state on the object tagged
// "manager" and named "GameManager" (a plain component tests set by hand), the player (tagged "player",
// scale 3, mass 2, with MoveSpinner and Shoot), N bots (tagged "bot0", slots 0..N-1 on a ring facing the
// centre, with BulletSpawner), drop templates on the water layer (one per bot slot, seven for the player's
// volley), the two pickup templates with their labels, the label container tagged "emptyBoosterItem" and
// the pickup spawner tagged "boosterGenerator". The layers are the game's (content::ConfigureLayers).
// Nothing fires or drops until a test says so, and `playing` starts false, as in a countdown.
//
//   test::ArenaFixture arena({.bots = 2});
//   arena.match().playing = true;
//   arena.playerGun().PlayerFire();
//   arena.RunFor(1.0f);                      // frames of 1/60 s
//   EXPECT_GT(arena.LiveDrops(arena.playerDrop()), 0);
//
// The device's vibration bridge is a recording one: hapticPulses() lists the strength of every pulse.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/scene_runtime.h"

#include "combat/BoosterGenerator.h"
#include "combat/BulletSpawner.h"
#include "combat/MoveSpinner.h"
#include "combat/ObjectPool.h"
#include "combat/Shoot.h"
#include "game/MatchState.h"
#include "support/TestRuntime.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace test {

// The match controller's public state, without the controller's rules: tests and benchmarks drive it.
class TestMatchState final : public engine::Component, public MatchStateT<Family0> {};

struct ArenaOptions {
    int bots = 2;
    uint64_t seed = 7;
    // Flight speed of every drop template, in units per second (the drops' own default).
    float dropSpeed = 5.0f;
    float floorRadius = 20.0f;
    float ringRadius = 12.0f;
    // Meshes and materials on the fighters, the floor and the water, as a windowed arena has them.
    bool visuals = false;
};

class ArenaFixture {
public:
    static constexpr float kFrame = TestRuntime::kFrame;
    static constexpr int kVolleyTemplates = 7;

    explicit ArenaFixture(const ArenaOptions& options = {});
    ~ArenaFixture();
    ArenaFixture(const ArenaFixture&) = delete;
    ArenaFixture& operator=(const ArenaFixture&) = delete;

    engine::SceneRuntime& runtime() { return mTest.runtime; }
    engine::Scene& scene() { return mTest.runtime.scene; }
    TestMatchState& match() { return *mMatch; }
    engine::GameObject& player() { return *mPlayer; }
    Shoot& playerGun() { return *mPlayerGun; }
    MoveSpinner& playerMovement() { return *mPlayerMovement; }
    int botCount() const { return static_cast<int>(mBots.size()); }
    engine::GameObject& bot(int slot) { return *mBots.at(static_cast<size_t>(slot)); }
    BulletSpawner& botGun(int slot) { return *mBotGuns.at(static_cast<size_t>(slot)); }
    BoosterGenerator& boosterGenerator() { return *mBoosterGenerator; }
    // The pickup label container.
    engine::GameObject& labels() { return *mLabels; }

    // The player's drop templates: 0 feeds the nozzles, 0 to 6 the volley.
    const engine::Template& playerDrop(int index = 0) const {
        return *mPlayerDrops.at(static_cast<size_t>(index));
    }
    const engine::Template& botDrop(int slot) const { return *mBotDrops.at(static_cast<size_t>(slot)); }
    const engine::Template& waterPickup() const { return *mWaterPickup; }
    const engine::Template& speedPickup() const { return *mSpeedPickup; }

    // Teleports an object to `position`, turned to `yawDegrees` about the vertical, and stops its body.
    void Place(engine::GameObject& object, const glm::vec3& position, float yawDegrees = 0.0f);
    // A pickup made from its template at `position`, with the label id `id`, as the spawner drops one.
    engine::GameObject& DropPickup(const engine::Template& pickup, const glm::vec3& position, int id);

    void Frames(int count) { mTest.Frames(count, kFrame); }
    void RunFor(float seconds) { mTest.RunFor(seconds, kFrame); }
    // Scaled game time.
    float time() const { return mTest.runtime.time.time(); }

    // The pool serving `prefab` in the current scene, or null before its first hand-out.
    ObjectPool* PoolOf(const engine::Template& prefab);
    // Drops of `prefab` in flight (0 before the pool exists).
    int LiveDrops(const engine::Template& prefab);
    // Every drop in flight, player's and bots'.
    int LiveDrops();
    // The active instances of `prefab`'s pool that carry a T, in creation order.
    template <class T>
    void ActiveDrops(const engine::Template& prefab, std::vector<T*>& out);

    // The strength of every vibration since this fixture was made (100 for the game's level 2).
    const std::vector<int>& hapticPulses() const;

private:
    const engine::Template& AddTemplate(std::unique_ptr<engine::Template> made);
    void MakeTemplates(const ArenaOptions& options);
    void Build(engine::Scene& scene, const ArenaOptions& options);
    engine::GameObject& MakeFighter(engine::Scene& scene, const char* name, const char* tag,
                                    const glm::vec3& position, float yawDegrees, bool visuals);

    // Templates first: they outlive the scene whose objects and pools point at them.
    std::vector<std::unique_ptr<engine::Template>> mTemplates;
    std::vector<const engine::Template*> mPlayerDrops;
    std::vector<const engine::Template*> mBotDrops;
    const engine::Template* mWaterPickup = nullptr;
    const engine::Template* mSpeedPickup = nullptr;
    const engine::Template* mWaterLabel = nullptr;
    const engine::Template* mSpeedLabel = nullptr;
    TestRuntime mTest;
    TestMatchState* mMatch = nullptr;
    engine::GameObject* mPlayer = nullptr;
    Shoot* mPlayerGun = nullptr;
    MoveSpinner* mPlayerMovement = nullptr;
    std::vector<engine::GameObject*> mBots;
    std::vector<BulletSpawner*> mBotGuns;
    BoosterGenerator* mBoosterGenerator = nullptr;
    engine::GameObject* mLabels = nullptr;
};

template <class T>
void ArenaFixture::ActiveDrops(const engine::Template& prefab, std::vector<T*>& out) {
    out.clear();
    ObjectPool* pool = PoolOf(prefab);
    if (!pool) {
        return;
    }
    engine::Transform& holder = pool->transform();
    for (int i = 0; i < holder.childCount(); ++i) {
        engine::GameObject& instance = holder.GetChild(i).gameObject();
        if (T* drop = instance.GetComponent<T>(); drop && instance.activeSelf()) {
            out.push_back(drop);
        }
    }
}

} // namespace test
