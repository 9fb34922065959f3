// combat/Shoot.cpp: the player's water gun.
#include "combat/Shoot.h"

#include "engine/assert.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/scene_runtime.h"

#include "combat/Bullet.h"
#include "combat/ObjectPool.h"
#include "combat/Pickups.h"
#include "game/SavedProgress.h"

#include <algorithm>
#include <array>

namespace {

// Runs the player's water gun as named repeating calls. PlayerFire starts one per nozzle, and each
// tick SpawnBullet takes a drop from the pool and places it with the muzzle pose that Update last
// cached; PlayerFiredEnd cancels the calls by the same names. boosterMultiplier is shared by the
// pickup routine, the match booster and EndPickupBoost, and Update combines it with the base range
// into BulletDestroyDistanceWithBoost. Knock-outs, madness and resets change the base values
// beneath it.
constexpr float kVolleyMuzzleFactor = 1.5f;
constexpr int kVolleyStreams = 7;
constexpr float kBoostedRange = 1.7f;
constexpr float kBoostSeconds = 7.0f;
constexpr float kShortPeriod = 0.01f;
constexpr float kLongPeriod = 0.02f;
constexpr float kMuzzleSpread = 3.0f;

// How SpawnBullet alters the muzzle distance for a drop. Spread adds a random offset that ignores
// the fighter's size, while the Times values scale with it.
enum class Muzzle : uint8_t { Plain, Spread, Times1_4, Times1_55 };

struct Nozzle {
    // Also the key of the repeating call: starting, cancelling and the spray's IsInvoking test all
    // use it, so two rows must not share a name.
    const char* name;
    // Delay and period drawn once per start from [0.01, 0.02] s; otherwise both 0.01 s.
    bool randomTiming;
    Muzzle muzzle;
};

// Order matters: nozzle n is row n - 1.
constexpr std::array<Nozzle, 8> kNozzles{{
    {"SpawnBullet1", false, Muzzle::Plain},
    {"SpawnBullet2", true, Muzzle::Spread},
    {"SpawnBullet3", true, Muzzle::Spread},
    {"SpawnBullet4", true, Muzzle::Times1_4},
    {"SpawnBullet5", false, Muzzle::Spread},
    {"SpawnBullet6", true, Muzzle::Times1_55},
    {"SpawnBullet7", false, Muzzle::Spread},
    {"SpawnBullet8", true, Muzzle::Plain},
}};

const Nozzle& NozzleAt(int nozzle) {
    ENGINE_ASSERT(nozzle >= 1 && nozzle <= static_cast<int>(kNozzles.size()), "nozzles are 1 to 8");
    return kNozzles[static_cast<size_t>(nozzle - 1)];
}

constexpr size_t kBoosterRoutines = 2; // the one a pickup restarts and the one it stops
} // namespace

template <class Family>
void ShootT<Family>::Start() {
    // Room for the booster routines ahead, so that a pickup's take allocates none.
    ReserveScheduled(0, kBoosterRoutines);
    boosterMultiplier = 1.0f;
    manager = MatchStateT<Family>::FindByTag(scene());
    BulletDestroyDistanceWithBoost = BulletDestroyDistance * boosterMultiplier;
}

template <class Family>
void ShootT<Family>::Update() {
    const engine::Transform& fighter = transform();
    spawnDistance = fighter.localScale().x * kPlayerMuzzleFactor<Family>;
    playerPos = fighter.position();
    // Not normalized: the water leaves from right of and above the centre, farther out as the fighter grows.
    playerDirection = fighter.forward() + 0.4f * fighter.right() + 0.32f * fighter.up();
    playerRotation = fighter.rotation();
    // Recomputed each frame, so a change to the base range or the multiplier shows from the next
    // Update.
    BulletDestroyDistanceWithBoost = BulletDestroyDistance * boosterMultiplier;
    // Nozzle 1's timer stands for the whole gun here, so the spray counts as firing only while
    // that call is scheduled.
    spray.Follow(runtime(), IsInvoking(NozzleAt(1).name), playerPos,
                 fighter.localScale().x * boosterMultiplier, true);
}

template <class Family>
void ShootT<Family>::OnDisable() {
    spray.Stop(runtime());
}

template <class Family>
void ShootT<Family>::PlayerFire() {
    FireTrigger(1);
    FireTrigger(2);
}

template <class Family>
void ShootT<Family>::PlayerFiredEnd() {
    EndFireTrigger(1);
    EndFireTrigger(2);
}

template <class Family>
void ShootT<Family>::FireTrigger(int nozzle) {
    // Tighter than NozzleAt's check: the table has eight rows, but a family may use fewer.
    ENGINE_ASSERT(nozzle <= kNozzleCount, "this family's gun has nozzles 1 and 2 only");
    const Nozzle& row = NozzleAt(nozzle);
    float delay = kShortPeriod;
    float period = kShortPeriod;
    if (row.randomTiming) {
        // Drawn once per start, so the streams never beat in step.
        delay = runtime().random.Range(kShortPeriod, kLongPeriod);
        period = runtime().random.Range(kShortPeriod, kLongPeriod);
    }
    // The nozzle is captured by value, since the call outlives this function.
    InvokeRepeating(
        row.name, [this, nozzle] { SpawnBullet(nozzle); }, delay, period);
}

template <class Family>
int ShootT<Family>::MostDropsInFlight() {
    // Two streams, as PlayerFire starts two. Both are counted at the shortest period although
    // nozzle 2 may draw a longer one, so this is an upper bound: if life plus the longest frame
    // came to 2 s, 201 drops per stream, 402 in all.
    return 2 * StreamPeak(BulletT<Family>::kLifeSeconds, kShortPeriod);
}

template <class Family>
void ShootT<Family>::EndFireTrigger(int nozzle) {
    CancelInvoke(NozzleAt(nozzle).name);
}

template <class Family>
void ShootT<Family>::SpawnBullet(int nozzle) {
    const Nozzle& row = NozzleAt(nozzle);
    // The streams use slot 0 alone; without a template there, a tick fires nothing.
    if (stuffPrefabs.empty() || !stuffPrefabs[0]) {
        return;
    }
    // Taking it from the pool activates it first; it is placed afterwards, so its activation still sees the
    // pose of its previous flight.
    auto* drop = PooledObject::GetPooledInstance<BulletT<Family>>(scene(), *stuffPrefabs[0]);
    // Null when the template's pooled component is not this family's bullet.
    if (!drop) {
        return;
    }
    float muzzle = spawnDistance;
    switch (row.muzzle) {
    case Muzzle::Plain:
        break;
    case Muzzle::Spread:
        // Drawn per drop: a distance of 2 and a draw of 1.5 give 3.5.
        muzzle += runtime().random.Range(0.0f, kMuzzleSpread);
        break;
    case Muzzle::Times1_4:
        muzzle *= 1.4f;
        break;
    case Muzzle::Times1_55:
        muzzle *= 1.55f;
        break;
    }
    // playerDirection is about 1.12 long (the root of 1 + 0.16 + 0.1024), so the drop starts about
    // 12 percent farther out than muzzle says.
    drop->transform().SetPositionAndRotation(playerPos + playerDirection * muzzle, playerRotation);
    drop->bulletID = 0;
}

template <class Family>
void ShootT<Family>::SpawnBulletVolley() requires kHasVolley<Family> {
    // Guarded as well as constrained: clang 14 compiles the body for every family instantiated.
    if constexpr (kHasVolley<Family>) {
        const engine::Transform& fighter = transform();
        // These are the fields SpawnBullet reads too; they keep the volley's pose until the next
        // Update rewrites them.
        spawnDistance = fighter.localScale().x * kVolleyMuzzleFactor;
        playerPos = fighter.position();
        playerRotation = fighter.rotation();
        playerDirection = fighter.forward();
        const glm::vec3 point = playerPos + playerDirection * spawnDistance;
        // One drop per template, seven at most: nine templates fire seven, three fire three. All
        // start from the same point.
        const size_t streams = std::min(stuffPrefabs.size(), static_cast<size_t>(kVolleyStreams));
        for (size_t i = 0; i < streams; ++i) {
            if (!stuffPrefabs[i]) {
                continue;
            }
            if (auto* drop = PooledObject::GetPooledInstance<BulletT<Family>>(scene(), *stuffPrefabs[i])) {
                drop->transform().SetPositionAndRotation(point, playerRotation);
                drop->bulletID = 0;
            }
        }
    }
}

template <class Family>
void ShootT<Family>::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& pickup = other.gameObject();
    // A whole-match water booster leaves the arena's water pickups to the bots.
    if (pickup.CompareTag("waterRangeBooster") &&
        engine::PlayerPrefs::GetInt(keys::kWaterBoosterSelected) != 1) {
        // The routine restarts through waypointHandle, so a second pickup during a boost begins
        // the seven seconds afresh instead of running beside the first.
        TakePickup(*this, pickup, keys::kWaterBoosterCount, waterBoosterCount, SetBoosterBool(),
                   waypointHandle);
    }
}

template <class Family>
engine::Routine ShootT<Family>::SetBoosterBool() {
    // Assigned, not multiplied, so repeated pickups never stack: a base range of 20 becomes 34
    // each time.
    boosterMultiplier = kBoostedRange;
    waterBoosterBool = true;
    HapticPulse();
    ShowBoosterLook(waterRangeObject.Get(), waterRangeEffect.Get());
    // A routine stopped during this wait never reaches the lines below, which is why
    // EndPickupBoost undoes the boost itself.
    co_await engine::WaitForSeconds(kBoostSeconds);
    boosterMultiplier = 1.0f;
    waterBoosterBool = false;
    HapticPulse();
    GameSounds::Of(runtime()).Play(Cue::BoosterEnd);
    HideBoosterLook(waterRangeObject.Get(), waterRangeEffect.Get());
}

template <class Family>
void ShootT<Family>::StartMatchBooster(float multiplier) {
    // Has no timer and leaves waterBoosterBool alone, so EndPickupBoost does not take this boost
    // for a pickup's.
    boosterMultiplier = multiplier;
    ShowBoosterLook(waterRangeObject.Get(), waterRangeEffect.Get());
}

template <class Family>
void ShootT<Family>::ResetStrength(float force, float range) {
    // Sets the base values outright; side force, kill count and any running boost are kept.
    BulletForcePlayer = force;
    BulletDestroyDistance = range;
}

template <class Family>
void ShootT<Family>::GrowWithKnockOut(float forceGain, float rangeGain, float sideGain) {
    BulletForcePlayer += forceGain;
    BulletDestroyDistance += rangeGain;
    sideForceForBullet += sideGain;
    killCount += 1;
}

template <class Family>
void ShootT<Family>::EnterMadness() {
    // Scales the base values in place, so each call needs one matching LeaveMadness; entering
    // twice would compound the factors.
    BulletDestroyDistance *= kMadnessRange;
    BulletForcePlayer *= kMadnessForce;
}

template <class Family>
void ShootT<Family>::LeaveMadness() {
    BulletDestroyDistance /= kMadnessRange;
    BulletForcePlayer /= kMadnessForce;
}

// The leading :: picks the free function; unqualified, the name would find this one-argument
// member instead.
template <class Family>
void ShootT<Family>::KeepRingSize(float rate) {
    ::KeepRingSize(waterRangeObject.Get(), rate);
}

template <class Family>
void ShootT<Family>::EndPickupBoost() {
    // Without this guard, a call with no pickup boost running would reset a match booster's
    // multiplier to 1.
    if (!waterBoosterBool) {
        return;
    }
    // Stopping the routine skips its own ending, so the state is restored here, without the rumble
    // or the end sound.
    StopCoroutine(waypointHandle);
    waypointHandle = {};
    boosterMultiplier = 1.0f;
    waterBoosterBool = false;
    HideBoosterLook(waterRangeObject.Get(), waterRangeEffect.Get());
}

template <class Family>
void ShootT<Family>::HideRangeRing() {
    // Hides the ring only; the effect, the multiplier and the routine carry on.
    if (waterRangeObject) {
        waterRangeObject->SetActive(false);
    }
}

template <class Family>
void ShootT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("waterRangeObject", waterRangeObject);
    out.Field("boosterMultiplier", boosterMultiplier);
    out.Field("BulletForcePlayer", BulletForcePlayer);
    out.Field("BulletDestroyDistance", BulletDestroyDistance);
    out.Field("BulletDestroyDistanceWithBoost", BulletDestroyDistanceWithBoost);
    out.Field("sideForceForBullet", sideForceForBullet);
    out.Field("killCount", killCount);
    out.Field("waterBoosterBool", waterBoosterBool);
}

// The member bodies live in this source file, so a further family needs its own line here or its
// users will not link.
template class ShootT<Family0>;
template class ShootT<Family1>;
template class ShootT<Family2>;
