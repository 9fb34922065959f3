// screens/MainMenuBullet.cpp: the menu's water jet.
#include "screens/MainMenuBullet.h"

#include "engine/physics.h"
#include "engine/scene_runtime.h"

namespace {
// Seconds between droplets of the first stream, and the lower bound for the second stream's delay
// and period.
constexpr float kStreamPeriod = 0.01f;
// Sets how many droplets the pool must supply: at 0.01 s apart, a life of 0.75 s keeps about 75 of
// the first stream out at once.
constexpr float kDropletSeconds = 0.75f;
} // namespace

void MainMenuBullet::Start() {
    boosterMultiplier = 1.0f;
    BulletDestroyDistanceWithBoost = BulletDestroyDistance;
    BotFire();
}

// Takes the character's pose once a frame for Spawn, so droplets made between two updates share
// one pose.
void MainMenuBullet::Update() {
    const engine::Transform& character = transform();
    spawnDistance = 1.6f * character.localScale().x;
    botPos = character.position();
    // The sum is not normalised: with unit axes its length is about 1.24, so a distance of 1.6 in
    // Spawn puts the droplet about 2 units away.
    botDirection = character.forward() + 0.35f * character.right() + 0.65f * character.up();
    botRotation = character.rotation();
    BulletDestroyDistanceWithBoost = BulletDestroyDistance * boosterMultiplier;
}

void MainMenuBullet::BotFire() {
    InvokeRepeating(
        "SpawnBullet1", [this] { Spawn(runtime().random.Range(0.0f, 1.0f)); }, kStreamPeriod, kStreamPeriod);
    // Delay and period are drawn once per call, so the second stream runs out of step with the
    // first and fills its gaps.
    const float delay = runtime().random.Range(kStreamPeriod, 2.0f * kStreamPeriod);
    const float period = runtime().random.Range(kStreamPeriod, 2.0f * kStreamPeriod);
    InvokeRepeating(
        "SpawnBullet2", [this] { Spawn(runtime().random.Range(0.0f, 3.0f)); }, delay, period);
}

// The names must match those given to InvokeRepeating in BotFire, or that stream keeps running.
void MainMenuBullet::BotFiredEnd() {
    CancelInvoke("SpawnBullet1");
    CancelInvoke("SpawnBullet2");
}

void MainMenuBullet::Spawn(float extraDistance) {
    if (BotID < 0 || BotID >= static_cast<int>(stuffPrefabs.size()) ||
        !stuffPrefabs[static_cast<size_t>(BotID)]) {
        return;
    }
    auto* droplet =
        PooledObject::GetPooledInstance<MainMenuBlt>(scene(), *stuffPrefabs[static_cast<size_t>(BotID)]);
    if (droplet) {
        droplet->transform().SetPositionAndRotation(botPos + botDirection * (spawnDistance + extraDistance),
                                                    botRotation);
    }
}

void MainMenuBullet::Fields(engine::FieldWriter& out) const {
    out.Field("BotID", BotID);
    out.Field("spawnDistance", spawnDistance);
}

void MainMenuBlt::Awake() {
    mBody = GetComponent<engine::Rigidbody>();
}

// Runs again at each reuse from the pool, so every life gets a new timer and a new sideways push.
void MainMenuBlt::OnEnable() {
    Invoke(
        "ReturnToPool", [this] { ReturnToPool(); }, kDropletSeconds);
    sideForcex = runtime().random.Range(-sideForce, sideForce);
    if (mBody) {
        mBody->AddForce(transform().right() * sideForcex);
    }
}

void MainMenuBlt::OnDisable() {
    DisableParticle();
}

void MainMenuBlt::DisableParticle() {
    if (mBody) {
        // A reused droplet would otherwise add its next push to the drift left from its last life.
        mBody->SetVelocity(glm::vec3(0.0f));
    }
    // If the droplet is disabled before its time is up, the pending call must not cut its next
    // life short.
    CancelInvoke("ReturnToPool");
}

void MainMenuBlt::Update() {
    transform().Translate(transform().forward() * speed * runtime().time.deltaTime());
}

void MainMenuBlt::Fields(engine::FieldWriter& out) const {
    out.Field("speed", speed);
    out.Field("sideForce", sideForce);
}
