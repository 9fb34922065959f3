// tests/combat/BulletSpawnerTest.cpp: the bots' guns: nozzle rates and muzzle placement, credit order
// among several shooters, and the bots' water-range pickups.
#include "engine/physics.h"
#include "engine/prefs.h"

#include "combat/BotBullet.h"
#include "support/ArenaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test::ArenaFixture;

// Drops are kept motionless so that a drop's final position still shows where its nozzle released
// it. One second of fire then gives both the rate, from the count, and the placement, from the
// offsets to the bot.
TEST(BulletSpawner, NozzlesFireAtTheirRatesFromTheirMuzzleDistances) {
    struct Case {
        const char* name;
        bool nozzle1;
        bool nozzle2;
        // One second holds 1 / 0.017 = 58.8 shots, hence 58 or 59 for nozzle 1. Nozzle 2 ranges
        // from 1 / 0.034 = 29.4 to the same 59, and with both firing the bounds add up to 87 and
        // 118.
        int fewest;
        int most;
        float spread;
    };
    // Nozzle 1 every 0.017 s at up to 1 beyond the muzzle; nozzle 2 at a delay and period drawn from 0.017
    // to 0.034 s, at up to 3 beyond.
    const Case cases[] = {
        {"nozzle 1", true, false, 58, 59, 1.0f},
        {"nozzle 2", false, true, 29, 59, 3.0f},
        {"both", true, true, 58 + 29, 59 + 59, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaFixture arena({.bots = 2, .dropSpeed = 0.0f});
        BulletSpawner& gun = arena.botGun(1);
        gun.sideForceForBullet = 0.0f;
        arena.Frames(2);
        if (c.nozzle1) {
            gun.FireTrigger1();
        }
        if (c.nozzle2) {
            gun.FireTrigger2();
        }
        arena.RunFor(1.0f);
        gun.BotFiredEnd();
        // Nothing may stay scheduled here, or the extra frame below could add drops and upset the
        // count.
        EXPECT_FALSE(gun.IsInvoking());
        arena.Frames(1); // the latest drops meet their shooter at their first frame

        std::vector<BotBullet*> drops;
        arena.ActiveDrops(arena.botDrop(1), drops);
        EXPECT_GE(static_cast<int>(drops.size()), c.fewest);
        EXPECT_LE(static_cast<int>(drops.size()), c.most);
        EXPECT_EQ(arena.LiveDrops(arena.botDrop(0)), 0) << "a bot uses its own slot's template";

        const engine::Transform& bot = arena.bot(1).transform();
        // Not normalised: its length is sqrt(1 + 0.16 + 0.16), about 1.15. Distances are therefore
        // measured in multiples of this vector, which is why the offset's length is divided by it
        // below.
        const glm::vec3 direction = bot.forward() + 0.4f * bot.right() + 0.4f * bot.up();
        const float spawnDistance = bot.localScale().x * 1.6f;
        float farthest = 0.0f;
        for (const BotBullet* drop : drops) {
            const glm::vec3 offset = drop->transform().position() - bot.position();
            // The cross product vanishes only when the offset is parallel to the direction, so
            // this checks the line without caring how far along it the drop lies.
            EXPECT_NEAR(glm::length(glm::cross(offset, direction)), 0.0f, 0.02f) << "on the muzzle line";
            const float distance = glm::length(offset) / glm::length(direction);
            EXPECT_GE(distance, spawnDistance - 0.01f);
            EXPECT_LE(distance, spawnDistance + c.spread + 0.01f);
            farthest = std::max(farthest, distance);
            EXPECT_EQ(drop->bulletID, 1);
            EXPECT_EQ(drop->WhoFiredMe.Get(), &arena.bot(1)) << "found its shooter before its first frame";
        }
        // At least one drop must lie more than 0.5 past the muzzle for nozzle 1 and more than 2.5
        // for nozzle 2, so a spread of half the size fails.
        EXPECT_GT(farthest, spawnDistance + c.spread - 0.5f) << "the spread reaches its bound";
    }
}

// A drop of `shooter` pushed into `victim` from the side: the hit it makes, as the stream would make it.
void Hit(ArenaFixture& arena, int shooter, engine::GameObject& victim) {
    auto* drop = PooledObject::GetPooledInstance<BotBullet>(arena.scene(), arena.botDrop(shooter));
    drop->speed = 0.0f;
    arena.Place(drop->gameObject(), victim.transform().position(), 90.0f);
    arena.Frames(3);
    // A fatal assertion leaves only this helper; the calling test carries on with its next check.
    ASSERT_FALSE(drop->gameObject().activeSelf()) << "the hit consumed the drop";
}

TEST(BulletSpawner, TheLastHitterBeforeTheFallHoldsTheCredit) {
    // Eight bots, because the steps use slots up to 7.
    ArenaFixture arena({.bots = 8});
    arena.Frames(2);
    for (int slot = 0; slot < 8; ++slot) {
        arena.botGun(slot).sideForceForBullet = 0.0f;
    }
    engine::PlayerPrefs::SetString("5", "");
    // No slot from 0 to 7 can write 333, so the credit read later has to come from a hit.
    engine::PlayerPrefs::SetString("player", "333");
    struct Step {
        int shooter;
        int victim; // -1 for the player
        const char* key;
        const char* credit;
    };
    // The steps share one arena and build on each other. Victim 5 goes from 2 to 7 and back to 2,
    // with hits on the player in between, so neither a first-hitter rule nor one shared credit
    // would pass.
    const Step steps[] = {
        {2, 5, "5", "2"}, {7, 5, "5", "7"}, {3, -1, "player", "3"}, {6, -1, "player", "6"}, {2, 5, "5", "2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.shooter) + " hits " + step.key);
        Hit(arena, step.shooter, step.victim < 0 ? arena.player() : arena.bot(step.victim));
        EXPECT_EQ(engine::PlayerPrefs::GetString(step.key), step.credit);
    }
    EXPECT_EQ(engine::PlayerPrefs::GetString("2"), "") << "nobody hit the shooters";
}

TEST(BulletSpawner, AWaterPickupReachesOnePointSevenFartherForSevenSecondsWithTheSamePush) {
    ArenaFixture arena({.bots = 2});
    arena.Frames(2);
    engine::PlayerPrefs::SetInt("waterBoosterCount", 1);
    BulletSpawner& gun = arena.botGun(1);
    gun.BulletDestroyDistance = 30.0f;
    engine::Ref<engine::GameObject> pickup =
        &arena.DropPickup(arena.waterPickup(), arena.bot(1).transform().position(), 3);
    // Negative means not boosted yet. The loop allows 30 frames for the pickup to be taken and
    // notes the time of the first boosted frame, from which the seven seconds are counted.
    float boostedAt = -1.0f;
    for (int i = 0; i < 30 && boostedAt < 0.0f; ++i) {
        arena.Frames(1);
        if (gun.BulletDestroyDistanceWithBoost > 30.0f) {
            boostedAt = arena.time();
        }
    }
    ASSERT_GE(boostedAt, 0.0f);
    EXPECT_FLOAT_EQ(gun.BulletDestroyDistanceWithBoost, 30.0f * 1.7f);
    EXPECT_FLOAT_EQ(gun.BulletForceBot0, 800.0f);
    EXPECT_FALSE(pickup);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("waterBoosterCount"), 0);
    EXPECT_TRUE(arena.hapticPulses().empty()) << "a bot's booster never vibrates the phone";
    // Stops three frames short of the seven seconds, and the five frames after it cross the mark,
    // so the end of the boost is pinned to within a few frames.
    arena.RunFor(7.0f - (arena.time() - boostedAt) - 3.0f * ArenaFixture::kFrame);
    EXPECT_FLOAT_EQ(gun.BulletDestroyDistanceWithBoost, 30.0f * 1.7f);
    arena.Frames(5);
    EXPECT_FLOAT_EQ(gun.BulletDestroyDistanceWithBoost, 30.0f);
}

} // namespace
