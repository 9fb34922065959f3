// combat/BulletSpawner.cpp: a bot's water gun and name panel.
#include "combat/BulletSpawner.h"

#include "engine/math.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/scene_runtime.h"

#include "combat/BotBullet.h"
#include "combat/ObjectPool.h"
#include "combat/Pickups.h"
#include "combat/ScreenLabel.h"
#include "game/SavedProgress.h"

namespace {
constexpr float kNozzlePeriod = 0.017f;
constexpr float kBoostedRange = 1.7f;
constexpr float kBoostSeconds = 7.0f;
} // namespace

template <class Family>
void BulletSpawnerT<Family>::Start() {
    ScreenLabelPlacement placement;
    placement.Find(scene());
    MainCanvas = placement.MainCanvas;
    UICam = placement.UICam;
    NamePanelHeight = 10;
    if (NamePanelPrefab) {
        engine::GameObject& panel =
            scene().Instantiate(*NamePanelPrefab, transform().position(), engine::kIdentity);
        if (engine::GameObject* names = scene().FindWithTag("emptyForNames")) {
            panel.transform().SetParent(&names->transform(), false);
        }
        NamePanel = &panel;
        PlaceNamePanel();
        SetNamePanel(panel, botName, flag);
    }
    BulletDestroyDistanceWithBoost = BulletDestroyDistance;
    boosterMultiplier = 1.0f;
}

template <class Family>
void BulletSpawnerT<Family>::Update() {
    const engine::Transform& bot = transform();
    spawnDistance = bot.localScale().x * 1.6f;
    botPos = bot.position();
    // Not normalized: the water leaves from right of and above the centre, farther out as the bot grows.
    botDirection = bot.forward() + 0.4f * bot.right() + 0.4f * bot.up();
    botRotation = bot.rotation();
    BulletDestroyDistanceWithBoost = BulletDestroyDistance * boosterMultiplier;
}

template <class Family>
void BulletSpawnerT<Family>::LateUpdate() {
    PlaceNamePanel();
}

template <class Family>
void BulletSpawnerT<Family>::PlaceNamePanel() {
    if (!NamePanel) {
        return;
    }
    ScreenLabelPlacement placement{MainCanvas, UICam, engine::Camera::main(scene())};
    placement.Place(*NamePanel,
                    transform().position() + glm::vec3(0.0f, static_cast<float>(NamePanelHeight), 0.0f));
    screenPos = placement.screenPos;
    localPos = placement.localPos;
}

template <class Family>
void BulletSpawnerT<Family>::BotFire() {
    FireTrigger1();
    FireTrigger2();
}

template <class Family>
void BulletSpawnerT<Family>::BotFiredEnd() {
    EndFireTrigger1();
    EndFireTrigger2();
}

template <class Family>
void BulletSpawnerT<Family>::FireTrigger1() {
    InvokeRepeating(
        "SpawnBullet1", [this] { SpawnBullet1(); }, kNozzlePeriod, kNozzlePeriod);
}

template <class Family>
void BulletSpawnerT<Family>::FireTrigger2() {
    // Drawn once per start, so the two streams never beat in step.
    const float delay = runtime().random.Range(kNozzlePeriod, 2.0f * kNozzlePeriod);
    const float period = runtime().random.Range(kNozzlePeriod, 2.0f * kNozzlePeriod);
    InvokeRepeating(
        "SpawnBullet2", [this] { SpawnBullet2(); }, delay, period);
}

template <class Family>
void BulletSpawnerT<Family>::EndFireTrigger1() {
    CancelInvoke("SpawnBullet1");
}

template <class Family>
void BulletSpawnerT<Family>::EndFireTrigger2() {
    CancelInvoke("SpawnBullet2");
}

template <class Family>
void BulletSpawnerT<Family>::SpawnBullet1() {
    Spawn(1.0f);
}

template <class Family>
void BulletSpawnerT<Family>::SpawnBullet2() {
    Spawn(3.0f);
}

template <class Family>
void BulletSpawnerT<Family>::Spawn(float muzzleSpread) {
    if (BotID < 0 || BotID >= static_cast<int>(stuffPrefabs.size()) ||
        !stuffPrefabs[static_cast<size_t>(BotID)]) {
        return;
    }
    // Taking it from the pool activates it first (its drift is drawn then); it is placed afterwards, so its
    // activation still sees the pose of its previous flight.
    auto* drop = PooledObject::GetPooledInstance<BotBulletT<Family>>(
        scene(), *stuffPrefabs[static_cast<size_t>(BotID)]);
    if (!drop) {
        return;
    }
    // Placed even when its activation sent it straight back: its next flight drifts along this pose's axis.
    const float muzzleDistance = spawnDistance + runtime().random.Range(0.0f, muzzleSpread);
    drop->transform().SetPositionAndRotation(botPos + botDirection * muzzleDistance, botRotation);
}

template <class Family>
void BulletSpawnerT<Family>::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& pickup = other.gameObject();
    if (pickup.CompareTag("waterRangeBooster")) {
        TakePickup(*this, pickup, keys::kWaterBoosterCount, waterBoosterCount, SetBoosterBool(),
                   waypointHandle);
    }
}

template <class Family>
engine::Routine BulletSpawnerT<Family>::SetBoosterBool() {
    boosterMultiplier = kBoostedRange;
    if (waterRangeObject) {
        waterRangeObject->SetActive(true);
    }
    if (waterRangeEffect) {
        waterRangeEffect->Play();
    }
    co_await engine::WaitForSeconds(kBoostSeconds);
    boosterMultiplier = 1.0f;
    if (waterRangeEffect) {
        waterRangeEffect->Stop();
    }
    if (waterRangeObject) {
        waterRangeObject->SetActive(false);
    }
}

template <class Family>
void BulletSpawnerT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("BotID", BotID);
    out.Field("botName", botName);
    out.Field("dead", dead);
    out.Field("killCount", killCount);
    out.Field("BulletForceBot0", BulletForceBot0);
    out.Field("BulletDestroyDistance", BulletDestroyDistance);
    out.Field("BulletDestroyDistanceWithBoost", BulletDestroyDistanceWithBoost);
    out.Field("sideForceForBullet", sideForceForBullet);
    out.Field("NamePanelHeight", NamePanelHeight);
    out.Field("NamePanel", NamePanel);
    out.Field("waterRangeObject", waterRangeObject);
}

template class BulletSpawnerT<Family0>;
