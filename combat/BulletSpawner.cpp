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
// Seconds between drops of the first nozzle, about 59 a second. It is also the shortest period the
// second nozzle can draw, which is why MostDropsInFlight may use it for both.
constexpr float kNozzlePeriod = 0.017f;
constexpr float kBoostedRange = 1.7f;
constexpr float kBoostSeconds = 7.0f;
constexpr size_t kBoosterRoutines = 2; // the one a pickup restarts and the one it stops
} // namespace

template <class Family>
void BulletSpawnerT<Family>::Start() {
    // Room for the booster routines ahead, so that a pickup's take allocates none.
    ReserveScheduled(0, kBoosterRoutines);
    NamePanelHeight = 10;
    // Create may give no panel. NamePanel is then left unset, which KnockOut tests for before
    // destroying it.
    if (engine::GameObject* panel = plate.Create(scene(), NamePanelPrefab, transform().position())) {
        NamePanel = panel;
        plate.Follow(scene(), panel, transform(), NamePanelHeight);
        SetNamePanel(*panel, botName, flag);
    }
    // Both start unboosted; from here on Update derives the boosted range from the base and the
    // multiplier.
    BulletDestroyDistanceWithBoost = BulletDestroyDistance;
    boosterMultiplier = 1.0f;
}

template <class Family>
void BulletSpawnerT<Family>::Update() {
    const engine::Transform& bot = transform();
    // A bot of scale 3 gets 4.8 here. Spawn adds its random spread to this, and works from the
    // pose cached in these fields rather than reading the transform for each drop.
    spawnDistance = bot.localScale().x * 1.6f;
    botPos = bot.position();
    // Not normalized: the water leaves from right of and above the centre, farther out as the bot grows.
    botDirection = bot.forward() + 0.4f * bot.right() + 0.4f * bot.up();
    botRotation = bot.rotation();
    // Derived afresh from the base, so a boost never accumulates: 24 becomes 40.8 while the
    // multiplier is 1.7 and returns to 24 on the first frame after it ends.
    BulletDestroyDistanceWithBoost = BulletDestroyDistance * boosterMultiplier;
    // The spray is tied to the first nozzle alone, and the name must match the one FireTrigger1
    // schedules under.
    spray.Follow(runtime(), !dead && IsInvoking("SpawnBullet1"), botPos,
                 bot.localScale().x * boosterMultiplier, false);
}

// Update is what tells the spray to end, so a bot disabled while firing has to stop it here.
template <class Family>
void BulletSpawnerT<Family>::OnDisable() {
    spray.Stop(runtime());
}

template <class Family>
void BulletSpawnerT<Family>::LateUpdate() {
    plate.Follow(scene(), NamePanel.Get(), transform(), NamePanelHeight);
}

template <class Family>
void BulletSpawnerT<Family>::BotFire() {
    FireTrigger1();
    FireTrigger2();
}

template <class Family>
int BulletSpawnerT<Family>::MostDropsInFlight() {
    // A drop lives at most 2 seconds, so a nozzle firing every 0.017 seconds has about 118 out at
    // once, and the pair about 236. Drops that return early only lower that.
    return 2 * StreamPeak(BotBulletT<Family>::kLifeSeconds, kNozzlePeriod);
}

template <class Family>
void BulletSpawnerT<Family>::BotFiredEnd() {
    EndFireTrigger1();
    EndFireTrigger2();
}

template <class Family>
void BulletSpawnerT<Family>::FireTrigger1() {
    // The name is the handle: EndFireTrigger1 cancels by it and Update queries it, so the three
    // must change together.
    InvokeRepeating(
        "SpawnBullet1", [this] { SpawnBullet1(); }, kNozzlePeriod, kNozzlePeriod);
}

template <class Family>
void BulletSpawnerT<Family>::FireTrigger2() {
    // Drawn once per start, so the two streams never beat in step.
    const float delay = runtime().random.Range(kNozzlePeriod, 2.0f * kNozzlePeriod);
    // The period lies between 0.017 and 0.034 seconds, roughly 29 to 59 drops a second, and holds
    // until the stream is started again.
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

// The wider spread scatters this stream over three units of depth, against one for the first.
template <class Family>
void BulletSpawnerT<Family>::SpawnBullet2() {
    Spawn(3.0f);
}

template <class Family>
void BulletSpawnerT<Family>::Spawn(float muzzleSpread) {
    // BotID is used as an index, so a slot outside the list, or one with an empty element, fires
    // nothing; the timers keep running and simply find no template.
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
    // botDirection is about 1.15 long (the root of 1 + 0.16 + 0.16), so a muzzle distance of 4.8
    // puts the drop some 5.5 units from the centre. The drop takes the bot's own rotation, not the
    // slanted direction.
    drop->transform().SetPositionAndRotation(botPos + botDirection * muzzleDistance, botRotation);
}

template <class Family>
void BulletSpawnerT<Family>::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& pickup = other.gameObject();
    if (pickup.CompareTag("waterRangeBooster")) {
        // The handle lets a pickup taken during a boost replace the running routine, so the older
        // timer cannot cut the newer boost short.
        TakePickup(*this, pickup, keys::kWaterBoosterCount, waterBoosterCount, SetBoosterBool(),
                   waypointHandle);
    }
}

// The multiplier acts through Update, on both the range and the spray. If the routine is stopped
// during the wait, nothing after it runs and the multiplier stays raised until a replacement
// finishes.
template <class Family>
engine::Routine BulletSpawnerT<Family>::SetBoosterBool() {
    boosterMultiplier = kBoostedRange;
    ShowBoosterLook(waterRangeObject.Get(), waterRangeEffect.Get());
    co_await engine::WaitForSeconds(kBoostSeconds);
    boosterMultiplier = 1.0f;
    HideBoosterLook(waterRangeObject.Get(), waterRangeEffect.Get());
}

// The slot selects the drop template in Spawn and is also the preferences key under which a
// player's drop records its hit on this bot.
template <class Family>
void BulletSpawnerT<Family>::JoinLobby(int slot) {
    BotID = slot;
    dead = false;
    killCount = 0;
    BotFire();
}

// Only stores the values. Start copies them to the panel, so they must be given before it runs to
// appear there.
template <class Family>
void BulletSpawnerT<Family>::TakeIdentity(const std::string& name, const engine::Sprite* playerFlag) {
    botName = name;
    if (playerFlag) {
        flag = *playerFlag;
    }
}

// Cancels further drops only; those already in the air finish their flight.
template <class Family>
void BulletSpawnerT<Family>::KnockOut() {
    dead = true;
    BotFiredEnd();
    if (NamePanel) {
        scene().Destroy(*NamePanel);
    }
}

// Sets the base range; the next Update works out the boosted one from it.
template <class Family>
void BulletSpawnerT<Family>::ResetForReplay(float force, float range) {
    dead = false;
    BotFire();
    BulletForceBot0 = force;
    BulletDestroyDistance = range;
    killCount = 0;
}

template <class Family>
void BulletSpawnerT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("BotID", BotID);
    out.Field("botName", botName);
    out.Field("flag", FlagCountry(flag));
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

// The member definitions live in this source file, so each family needs its instantiation here or
// its users fail to link.
template class BulletSpawnerT<Family0>;
template class BulletSpawnerT<Family1>;
template class BulletSpawnerT<Family2>;
