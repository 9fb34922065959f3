// tests/combat/WaterAllocationTest.cpp: once the pools hold enough drops for the streams, spraying,
// hitting, crediting and recycling drops allocates nothing.
#include "engine/prefs.h"

#include "combat/ObjectPool.h"
#include "support/ArenaFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// Bullet's allocation hooks (LinearMath/btAlignedAllocator.h), declared here so that the count covers
// Bullet's own allocations as well as every operator new.
typedef void*(btAllocFunc)(size_t size);
typedef void(btFreeFunc)(void* memblock);
void btAlignedAllocSetCustom(btAllocFunc* allocFunc, btFreeFunc* freeFunc);

namespace {
bool gCounting = false;
long gAllocations = 0;

void* Allocate(size_t size) {
    if (gCounting) {
        ++gAllocations;
    }
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* BulletAllocate(size_t size) {
    return Allocate(size);
}
void BulletFree(void* memory) {
    std::free(memory);
}
} // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, size_t) noexcept {
    std::free(memory);
}

namespace {

TEST(WaterAllocation, ASteadyStreamOfHitsAndReturnsAllocatesNothing) {
    btAlignedAllocSetCustom(BulletAllocate, BulletFree);
    // The player and bot 0 spraying at each other, so that drops hit and credit every frame, and bot 1
    // spraying into the open, so that its drops leave the range or run out of life. In the countdown, so
    // that nobody is pushed out of the streams, and without drift, so that the streams are steady.
    test::ArenaFixture arena({.bots = 2, .dropSpeed = 10.0f});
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
    gAllocations = 0;
    gCounting = true;
    arena.RunFor(3.0f);
    gCounting = false;
    EXPECT_EQ(gAllocations, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetString("0"), "player") << "the player's stream hits bot 0";
    EXPECT_EQ(engine::PlayerPrefs::GetString("player"), "0") << "bot 0's stream hits the player";
    EXPECT_GT(arena.LiveDrops(arena.botDrop(1)), 100) << "bot 1's stream flies free";
}

} // namespace
