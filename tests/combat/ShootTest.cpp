// tests/combat/ShootTest.cpp: the player's gun: nozzles and their timing, muzzle placement, the volley,
// the sideways drift, and the water-range booster.
#include "engine/physics.h"
#include "engine/prefs.h"

#include "combat/BoosterText.h"
#include "combat/Bullet.h"
#include "support/ArenaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using test::ArenaFixture;

// An arena where drops hang where they are placed: no flight, no drift.
test::ArenaOptions StillWater() {
    // With no bots nothing else fires or moves through the drops, and speed 0 keeps each drop at
    // its muzzle point.
    return {.bots = 0, .dropSpeed = 0.0f};
}

// Runs each nozzle alone for one second, then reads its rate from the number of live drops and its
// muzzle rule from the nearest and farthest of them.
TEST(Shoot, NozzlesFireAtTheirRatesFromTheirMuzzleDistances) {
    enum class Muzzle { Plain, Spread, Times1_4, Times1_55 };
    struct Case {
        int nozzle;
        // The slowest draw, 0.02 s delay and 0.02 s period, fires at 0.02, 0.04 and so on to 1.00,
        // which is 50 drops; one less is allowed for a last shot that falls just outside the
        // second.
        int fewestPerSecond;
        int mostPerSecond;
        Muzzle muzzle;
    };
    // Fixed nozzles fire every 0.01 s; the others at a delay and period drawn from 0.01 to 0.02 s.
    const Case cases[] = {
        {1, 100, 100, Muzzle::Plain},   {2, 49, 100, Muzzle::Spread},  {3, 49, 100, Muzzle::Spread},
        {4, 49, 100, Muzzle::Times1_4}, {5, 100, 100, Muzzle::Spread}, {6, 49, 100, Muzzle::Times1_55},
        {7, 100, 100, Muzzle::Spread},  {8, 49, 100, Muzzle::Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nozzle);
        // A new arena for each nozzle, so that drops of the previous case are not counted.
        ArenaFixture arena(StillWater());
        Shoot& gun = arena.playerGun();
        // Any side force would carry the drops off the muzzle line that is measured below.
        gun.sideForceForBullet = 0.0f;
        arena.Frames(2);
        gun.FireTrigger(c.nozzle);
        EXPECT_TRUE(gun.IsInvoking("SpawnBullet" + std::to_string(c.nozzle)));
        arena.RunFor(1.0f);
        gun.EndFireTrigger(c.nozzle);
        // Without a name this asks about every pending call, so no other nozzle may be left
        // running either.
        EXPECT_FALSE(gun.IsInvoking());

        std::vector<Bullet*> drops;
        arena.ActiveDrops(arena.playerDrop(), drops);
        // One second is shorter than a player drop's life of 3 s, so every drop fired is still
        // live and the count equals the shots.
        EXPECT_GE(static_cast<int>(drops.size()), c.fewestPerSecond);
        EXPECT_LE(static_cast<int>(drops.size()), c.mostPerSecond);

        const engine::Transform& fighter = arena.player().transform();
        // Not a unit vector: its length is the square root of 1 + 0.16 + 0.1024, about 1.124. The
        // gun scales this vector as it is, so distances below are divided by that length.
        const glm::vec3 direction = fighter.forward() + 0.4f * fighter.right() + 0.32f * fighter.up();
        // Grows with the fighter: at scale 3 it is 4.806.
        const float spawnDistance = fighter.localScale().x * 1.602f;
        float nearest = 1e9f;
        float farthest = 0.0f;
        for (const Bullet* drop : drops) {
            const glm::vec3 offset = drop->transform().position() - fighter.position();
            // The cross product vanishes only when the offset is parallel to the direction,
            // whatever the distance, so this checks the line and the switch below checks how far
            // along it.
            EXPECT_NEAR(glm::length(glm::cross(offset, direction)), 0.0f, 0.02f) << "on the muzzle line";
            const float distance = glm::length(offset) / glm::length(direction);
            nearest = std::min(nearest, distance);
            farthest = std::max(farthest, distance);
            EXPECT_EQ(drop->transform().rotation(), fighter.rotation()) << "turned to the fighter's facing";
            EXPECT_EQ(drop->bulletID, 0);
        }
        switch (c.muzzle) {
        case Muzzle::Plain:
            EXPECT_NEAR(nearest, spawnDistance, 0.01f);
            EXPECT_NEAR(farthest, spawnDistance, 0.01f);
            break;
        case Muzzle::Spread:
            // Spread adds 0 to 3 to the plain distance; the extra 0.01 on both sides is rounding
            // tolerance.
            EXPECT_GE(nearest, spawnDistance - 0.01f);
            EXPECT_LE(farthest, spawnDistance + 3.01f);
            // A distance drawn once and kept would give a difference of 0. With some 49 or more
            // draws across 3 units, the extremes lie well over 2 apart.
            EXPECT_GT(farthest - nearest, 2.0f) << "a new random distance for every drop";
            break;
        case Muzzle::Times1_4:
            EXPECT_NEAR(nearest, spawnDistance * 1.4f, 0.01f);
            EXPECT_NEAR(farthest, spawnDistance * 1.4f, 0.01f);
            break;
        case Muzzle::Times1_55:
            EXPECT_NEAR(nearest, spawnDistance * 1.55f, 0.01f);
            EXPECT_NEAR(farthest, spawnDistance * 1.55f, 0.01f);
            break;
        }
    }
}

TEST(Shoot, PlayerFireRunsNozzlesOneAndTwoUntilPlayerFiredEnd) {
    ArenaFixture arena(StillWater());
    Shoot& gun = arena.playerGun();
    arena.Frames(2);
    gun.PlayerFire();
    EXPECT_TRUE(gun.IsInvoking("SpawnBullet1"));
    EXPECT_TRUE(gun.IsInvoking("SpawnBullet2"));
    arena.RunFor(0.5f);
    const int fired = arena.LiveDrops(arena.playerDrop());
    // In 0.5 s nozzle 1 fires 0.5 / 0.01 = 50 drops. Nozzle 2 fires at least 0.5 / 0.02 = 25, less
    // one for the edge, and at most 50.
    EXPECT_GE(fired, 50 + 24);
    EXPECT_LE(fired, 50 + 50);
    gun.PlayerFiredEnd();
    EXPECT_FALSE(gun.IsInvoking());
    // The oldest drop is now about 1 s old, well within its life, so an unchanged count means
    // nothing fired and is not a balance of new and expired drops.
    arena.RunFor(0.5f);
    EXPECT_EQ(arena.LiveDrops(arena.playerDrop()), fired) << "no drop after the end";
}

TEST(Shoot, TheVolleyTakesOneDropFromEachOfSevenTemplatesStraightAhead) {
    ArenaFixture arena(StillWater());
    arena.Frames(2);
    arena.playerGun().SpawnBulletVolley();
    const engine::Transform& fighter = arena.player().transform();
    // Unlike the nozzles' muzzle line, this point has no sideways or upward part and uses the
    // factor 1.5.
    const glm::vec3 point = fighter.position() + fighter.forward() * (fighter.localScale().x * 1.5f);
    for (int i = 0; i < ArenaFixture::kVolleyTemplates; ++i) {
        SCOPED_TRACE(i);
        std::vector<Bullet*> drops;
        arena.ActiveDrops(arena.playerDrop(i), drops);
        // Fatal, because the lines below read the first element.
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_NEAR(glm::length(drops[0]->transform().position() - point), 0.0f, 1e-4f);
        EXPECT_EQ(drops[0]->transform().rotation(), fighter.rotation());
    }
}

// The pool activates a drop before the gun turns it, so the drift axis comes from the pose left
// over from the template or the previous flight.
TEST(Shoot, ADropDriftsAlongTheRightAxisItHadBeforeTheGunTurnedIt) {
    ArenaFixture arena(StillWater());
    Shoot& gun = arena.playerGun();
    arena.Frames(2);
    // Yaw 90: the player faces +x, its right axis is -z.
    arena.Place(arena.player(), arena.player().transform().position(), 90.0f);
    arena.Frames(1);
    // A direct call fires a single drop at once and starts no repeating timer.
    gun.SpawnBullet(1);
    std::vector<Bullet*> drops;
    arena.ActiveDrops(arena.playerDrop(), drops);
    ASSERT_EQ(drops.size(), 1u);
    Bullet& drop = *drops[0];
    arena.Frames(3);
    const glm::vec3 first = drop.GetComponent<engine::Rigidbody>()->velocity();
    // A fresh drop had the template's pose: its right axis was +x.
    EXPECT_GT(std::abs(first.x), 1e-3f);
    // A force of 300 for one 0.02 s step on mass 1 gives at most 6. Only the size is compared, so
    // a drift to either side passes.
    EXPECT_LE(std::abs(first.x), 300.0f * 0.02f / 1.0f + 1e-4f) << "at most one step of the side force";
    // The player's right axis is -z here, so any speed along z would mean the drift used the new
    // facing.
    EXPECT_NEAR(first.z, 0.0f, 1e-5f);

    // Returned by hand while still turned to yaw 90; that rotation is what the next flight starts
    // from.
    drop.ReturnToPool();
    arena.Place(arena.player(), arena.player().transform().position(), 0.0f);
    arena.Frames(1);
    gun.SpawnBullet(1);
    // The list still holds the first flight's entry; the size of 1 checked below relies on
    // ActiveDrops replacing the contents.
    arena.ActiveDrops(arena.playerDrop(), drops);
    ASSERT_EQ(drops.size(), 1u);
    ASSERT_EQ(drops[0], &drop) << "the pool hands the same drop out again";
    arena.Frames(3);
    const glm::vec3 second = drop.GetComponent<engine::Rigidbody>()->velocity();
    // Now it drifts along the right axis of its previous flight (-z), not the player's new one (+x).
    EXPECT_GT(std::abs(second.z), 1e-3f);
    EXPECT_NEAR(second.x, 0.0f, 1e-5f);
}

// A water pickup under the player, with its label, as the spawner leaves it.
struct PickupScene {
    explicit PickupScene(const test::ArenaOptions& options = {.bots = 0})
        : arena(options) {
        arena.Frames(2);
        // Each pickup taken lowers this by one, so the tests can tell pickups apart: 1 after the
        // first, 0 after the second.
        engine::PlayerPrefs::SetInt("waterBoosterCount", 2);
        // A pickup with id 6 away from the player, there to show that taking another one leaves
        // its label alone.
        other = &arena.DropPickup(arena.waterPickup(), glm::vec3(12.0f, 6.0f, 12.0f), 6);
    }
    engine::GameObject& DropUnderPlayer(int id) {
        return arena.DropPickup(arena.waterPickup(), arena.player().transform().position(), id);
    }
    // Frames until the gun's booster is on (at most `limit`); the time it came on.
    float RunUntilBoosted(int limit = 30) {
        // The limit ends the wait if the booster never comes on. The time is returned in that case
        // too, so a caller has to check the flag itself.
        for (int i = 0; i < limit && !arena.playerGun().waterBoosterBool; ++i) {
            arena.Frames(1);
        }
        return arena.time();
    }
    // Children of the label container without a DestroyBooster are skipped, and the ids are sorted
    // so that comparisons do not depend on child order.
    std::vector<int> LabelIds() {
        std::vector<int> ids;
        engine::Transform& container = arena.labels().transform();
        for (int i = 0; i < container.childCount(); ++i) {
            if (const auto* label = container.GetChild(i).gameObject().GetComponent<DestroyBooster>()) {
                ids.push_back(label->id);
            }
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    ArenaFixture arena;
    engine::GameObject* other = nullptr;
};

TEST(ShootBooster, APickupIsTakenWithItsOwnLabelAndTheCount) {
    PickupScene s;
    const glm::vec3 spot(-12.0f, 6.0f, -12.0f);
    engine::Ref<engine::GameObject> pickup = &s.arena.DropPickup(s.arena.waterPickup(), spot, 5);
    // Nobody stands at the spot yet, so both labels must be there before the player is moved in.
    s.arena.RunFor(0.5f);
    EXPECT_EQ(s.LabelIds(), (std::vector<int>{5, 6}));
    s.arena.Place(s.arena.player(), glm::vec3(spot.x, 3.0f, spot.z));
    s.RunUntilBoosted();
    // One more frame lets the range and the label follow the multiplier.
    s.arena.Frames(1);
    Shoot& gun = s.arena.playerGun();
    EXPECT_TRUE(gun.waterBoosterBool);
    EXPECT_FLOAT_EQ(gun.boosterMultiplier, 1.7f);
    EXPECT_FLOAT_EQ(gun.BulletDestroyDistanceWithBoost, 24.0f * 1.7f);
    EXPECT_FLOAT_EQ(gun.BulletForcePlayer, 800.0f) << "the booster lengthens the range only";
    EXPECT_FALSE(pickup);
    EXPECT_EQ(s.LabelIds(), (std::vector<int>{6})) << "only the taken pickup's label goes";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("waterBoosterCount"), 1);
}

TEST(ShootBooster, LastsSevenSecondsFromTheLatestPickup) {
    struct Case {
        const char* name;
        float secondPickupAfter; // seconds after the first; 0 for none
    };
    for (const Case c : {Case{"one pickup", 0.0f}, Case{"a second pickup 4 s later", 4.0f},
                         Case{"a second pickup 6.9 s later", 6.9f}}) {
        SCOPED_TRACE(c.name);
        PickupScene s;
        Shoot& gun = s.arena.playerGun();
        s.DropUnderPlayer(1);
        float latest = s.RunUntilBoosted();
        if (c.secondPickupAfter > 0.0f) {
            s.arena.RunFor(c.secondPickupAfter - (s.arena.time() - latest));
            ASSERT_TRUE(gun.waterBoosterBool);
            s.DropUnderPlayer(2);
            // The new run starts at the second pickup: watch for the moment its count restarts.
            const float before = s.arena.time();
            // The booster flag is already true from the first pickup and cannot show the second
            // being taken. The count can: it went from 2 to 1 and now drops to 0.
            for (int i = 0; i < 30 && engine::PlayerPrefs::GetInt("waterBoosterCount") != 0; ++i) {
                s.arena.Frames(1);
            }
            ASSERT_EQ(engine::PlayerPrefs::GetInt("waterBoosterCount"), 0);
            latest = s.arena.time();
            ASSERT_LT(latest - before, 0.2f);
        }
        // Stops two frames short of 7 s after the latest pickup; the three frames that follow then
        // cross the end.
        s.arena.RunFor(7.0f - (s.arena.time() - latest) - 2.0f * ArenaFixture::kFrame);
        EXPECT_FLOAT_EQ(gun.boosterMultiplier, 1.7f) << "still on just before 7 s";
        s.arena.Frames(3);
        EXPECT_FLOAT_EQ(gun.boosterMultiplier, 1.0f) << "off once 7 s have passed";
        EXPECT_FALSE(gun.waterBoosterBool);
        // The boosted range is worked out from the multiplier and may lag it by a frame.
        s.arena.Frames(1);
        EXPECT_FLOAT_EQ(gun.BulletDestroyDistanceWithBoost, 24.0f);
    }
}

TEST(ShootBooster, AWholeMatchWaterBoosterRunsThroughWaterPickups) {
    PickupScene s;
    engine::PlayerPrefs::SetInt("waterBoosterSelected", 1);
    engine::Ref<engine::GameObject> pickup = &s.DropUnderPlayer(5);
    s.arena.RunFor(1.0f);
    EXPECT_TRUE(pickup) << "left in the arena for the bots";
    EXPECT_FALSE(s.arena.playerGun().waterBoosterBool);
    EXPECT_FLOAT_EQ(s.arena.playerGun().boosterMultiplier, 1.0f);
    // Still the starting value: a pickup that is not taken must not be counted.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("waterBoosterCount"), 2);
    EXPECT_EQ(s.LabelIds(), (std::vector<int>{5, 6}));
}

TEST(ShootBooster, PulsesAtStartAndEndOnlyWhenHapticIsOn) {
    struct Case {
        int haptic;
        std::vector<int> duringBoost;
        std::vector<int> afterBoost;
    };
    // The value 2 shows that the setting has to equal 1; being nonzero is not enough.
    for (const Case& c : {Case{1, {100}, {100, 100}}, Case{0, {}, {}}, Case{2, {}, {}}}) {
        SCOPED_TRACE(c.haptic);
        PickupScene s;
        engine::PlayerPrefs::SetInt("Haptic", c.haptic);
        s.DropUnderPlayer(1);
        s.RunUntilBoosted();
        EXPECT_EQ(s.arena.hapticPulses(), c.duringBoost);
        // Longer than the 7 s of the booster, so the closing pulse is in. The list keeps earlier
        // pulses, hence two entries.
        s.arena.RunFor(7.5f);
        EXPECT_EQ(s.arena.hapticPulses(), c.afterBoost);
    }
}

} // namespace
