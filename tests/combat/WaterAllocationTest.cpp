// tests/combat/WaterAllocationTest.cpp: once the pools hold enough drops for the streams, spraying,
// hitting, splashing, crediting and recycling drops allocates nothing.
#include "engine/prefs.h"
#include "engine/render.h"

#include "combat/BulletSpawner.h"
#include "combat/ObjectPool.h"
#include "content/MatchScreens.h"
#include "support/ArenaFixture.h"
#include "support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WaterAllocation, ASteadyStreamOfHitsAndReturnsAllocatesNothing) {
    test::allocations::CountBullet();
    // The player and bot 0 spraying at each other, so that drops hit and credit every frame, and bot 1
    // spraying into the open, so that its drops leave the range or run out of life. In the countdown, so
    // that nobody is pushed out of the streams, and without drift, so that the streams are steady.
    test::ArenaFixture arena({.bots = 2, .dropSpeed = 10.0f});
    // Before the first drop is made: each finds the splashes when it wakes.
    content::BuildWaterSplashes(arena.scene());
    arena.Place(arena.player(), glm::vec3(0.0f, 3.0f, 0.0f), 0.0f);
    // Water leaves from right of a fighter's centre: bot 0 stands off to the side by that much.
    arena.Place(arena.bot(0), glm::vec3(1.9f, 3.0f, 10.0f), 180.0f);
    arena.Place(arena.bot(1), glm::vec3(0.0f, 3.0f, -10.0f), 180.0f);
    arena.Frames(2);
    arena.playerGun().sideForceForBullet = 0.0f;
    arena.botGun(0).sideForceForBullet = 0.0f;
    arena.botGun(1).sideForceForBullet = 0.0f;
    // The pools grown beyond any stream's peak (the player's at most 200 drops a second for 3 s, a bot's
    // 118 for 2 s), so that the counted frames only reuse.
    const auto grow = [&arena](const engine::Template& prefab, int count) {
        std::vector<PooledObject*> taken;
        for (int i = 0; i < count; ++i) {
            taken.push_back(PooledObject::GetPooledInstance<PooledObject>(arena.scene(), prefab));
        }
        for (PooledObject* drop : taken) {
            drop->ReturnToPool();
        }
    };
    grow(arena.playerDrop(), 600);
    grow(arena.botDrop(0), 240);
    grow(arena.botDrop(1), 240);
    arena.playerGun().PlayerFire();
    arena.botGun(0).BotFire();
    arena.botGun(1).BotFire();
    arena.RunFor(4.0f); // keys, lists and queues grow to their size
    engine::PlayerPrefs::SetString("0", "333");
    engine::PlayerPrefs::SetString("player", "333");
    test::allocations::Start();
    arena.RunFor(3.0f);
    EXPECT_EQ(test::allocations::Stop(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString("0"), "player") << "the player's stream hits bot 0";
    EXPECT_EQ(engine::PlayerPrefs::GetString("player"), "0") << "bot 0's stream hits the player";
    EXPECT_GT(arena.LiveDrops(arena.botDrop(1)), 100) << "bot 1's stream flies free";
    EXPECT_GT(arena.scene().Find("HitSplash")->GetComponent<engine::ParticleSystem>()->particleCount(), 0)
        << "and every hit splashes";
}

// The drops made ahead for a gun's peak serve its stream from the first drop on: their first wake and
// flight allocate nothing once the world has held a stream as large.
TEST(WaterAllocation, AStreamFromAPoolMadeAheadAllocatesNothingFromItsFirstDrop) {
    test::allocations::CountBullet();
    test::ArenaFixture arena({.bots = 2, .dropSpeed = 10.0f});
    content::BuildWaterSplashes(arena.scene());
    // Both spray into the open, away from the player between them.
    arena.Place(arena.player(), glm::vec3(0.0f, 3.0f, 0.0f), 0.0f);
    arena.Place(arena.bot(0), glm::vec3(0.0f, 3.0f, 10.0f), 0.0f);
    arena.Place(arena.bot(1), glm::vec3(0.0f, 3.0f, -10.0f), 180.0f);
    arena.Frames(2);
    for (int slot = 0; slot < 2; ++slot) {
        ObjectPool::Prefill(arena.scene(), arena.botDrop(slot), BulletSpawner::MostDropsInFlight());
    }
    // Bot 1's stream, ended and gone, sizes the world's tables for one stream.
    arena.botGun(1).BotFire();
    arena.RunFor(3.0f);
    arena.botGun(1).BotFiredEnd();
    arena.RunFor(2.5f);
    ASSERT_EQ(arena.LiveDrops(arena.botDrop(1)), 0);
    arena.botGun(0).BotFire(); // the gun's own timers are not the drops' concern
    test::allocations::Start();
    arena.RunFor(2.5f);
    EXPECT_EQ(test::allocations::Stop(), 0);
    const ObjectPool* pool = arena.PoolOf(arena.botDrop(0));
    ASSERT_NE(pool, nullptr);
    EXPECT_GT(pool->activeCount(), 100) << "the counted frames woke drops made ahead";
    EXPECT_LE(pool->activeCount() + pool->inactiveCount(), BulletSpawner::MostDropsInFlight());
}

} // namespace
