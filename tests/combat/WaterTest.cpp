// tests/combat/WaterTest.cpp: what the player's and the bots' water share: range, lifetime, pushes and
// credit, pass-through, the replay guard, and a whole lobby spraying deterministically within bounds.
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"

#include "combat/BotBullet.h"
#include "combat/Bullet.h"
#include "combat/BulletSpawner.h"
#include "combat/ObjectPool.h"
#include "combat/Shoot.h"
#include "support/ArenaFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::ArenaFixture;

// Bot 1 is the shooting bot, which leaves bot 0 free to be its victim.
enum class Gun { Player, Bot1 };

const char* Name(Gun gun) {
    return gun == Gun::Player ? "player's water" : "bot 1's water";
}

engine::GameObject& Shooter(ArenaFixture& arena, Gun gun) {
    return gun == Gun::Player ? arena.player() : arena.bot(1);
}

const engine::Template& DropTemplate(ArenaFixture& arena, Gun gun) {
    return gun == Gun::Player ? arena.playerDrop() : arena.botDrop(1);
}

// No drift, so that a drop stays exactly where a test puts it.
void StillGuns(ArenaFixture& arena) {
    arena.playerGun().sideForceForBullet = 0.0f;
    for (int slot = 0; slot < arena.botCount(); ++slot) {
        arena.botGun(slot).sideForceForBullet = 0.0f;
    }
}

// A drop of `gun` taken from its pool as a nozzle takes it, then put at `position` facing `yaw`, standing
// still.
PooledObject& TakeDrop(ArenaFixture& arena, Gun gun, const glm::vec3& position, float yaw = 0.0f) {
    // Asked for as the common base class because the player's and the bots' drops are different
    // types; the casts below find which one came and stop its flight.
    PooledObject* drop =
        PooledObject::GetPooledInstance<PooledObject>(arena.scene(), DropTemplate(arena, gun));
    if (auto* water = dynamic_cast<Bullet*>(drop)) {
        water->speed = 0.0f;
    } else if (auto* botWater = dynamic_cast<BotBullet*>(drop)) {
        botWater->speed = 0.0f;
    }
    // Has to follow the request: a drop activates with the pose of its template or last flight,
    // and only then can it be moved.
    arena.Place(drop->gameObject(), position, yaw);
    return *drop;
}

bool Flying(const PooledObject& drop) {
    return drop.gameObject().activeSelf();
}

// The limit is range x booster + size rate x scale. Each case puts a still drop 0.1 or more to one
// side of it and sees after one frame whether the drop is still out.
TEST(Water, RangeIsMeasuredFromTheShootersCurrentPlaceAndGrowsWithItsSize) {
    struct Case {
        const char* name;
        Gun gun;
        float range;
        float booster; // the player's multiplier (bots get theirs from pickups only)
        float sizeRate;
        float scale;
        // Example for the larger shooter: 24 + 0.5 x 5 = 26.5, so a drop at 26.4 stays although
        // scale 3 would end it at 25.5.
        float height; // of the drop above the shooter's centre
        // How far the shooter moves up after the drop is placed. With 30 and a rise of 10 the
        // distance is 20, inside 25.5; measured from the old place it would be 30 and outside.
        float shooterRise;
        bool flying;
    };
    const Case cases[] = {
        {"24 x 1.7 + 0.5 x 3 = 42.3: just inside", Gun::Player, 24.0f, 1.7f, 0.5f, 3.0f, 42.2f, 0.0f, true},
        {"24 x 1.7 + 0.5 x 3 = 42.3: just outside", Gun::Player, 24.0f, 1.7f, 0.5f, 3.0f, 42.4f, 0.0f, false},
        {"without booster 25.5: outside", Gun::Player, 24.0f, 1.0f, 0.5f, 3.0f, 25.6f, 0.0f, false},
        {"a bigger shooter reaches farther", Gun::Player, 24.0f, 1.0f, 0.5f, 5.0f, 26.4f, 0.0f, true},
        {"no size rate: the plain range", Gun::Player, 24.0f, 1.0f, 0.0f, 3.0f, 24.1f, 0.0f, false},
        {"bot: 24 + 0.5 x 3 = 25.5, inside", Gun::Bot1, 24.0f, 1.0f, 0.5f, 3.0f, 25.4f, 0.0f, true},
        {"bot: 24 + 0.5 x 3 = 25.5, outside", Gun::Bot1, 24.0f, 1.0f, 0.5f, 3.0f, 25.6f, 0.0f, false},
        {"bot: grown range", Gun::Bot1, 30.0f, 1.0f, 0.5f, 4.0f, 31.9f, 0.0f, true},
        {"player moved toward the drop", Gun::Player, 24.0f, 1.0f, 0.5f, 3.0f, 30.0f, 10.0f, true},
        {"bot moved toward the drop", Gun::Bot1, 24.0f, 1.0f, 0.5f, 3.0f, 30.0f, 10.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaFixture arena({.bots = 2});
        StillGuns(arena);
        arena.Frames(1); // the guns' start resets their multipliers
        arena.match().SizeIncreaseRate = c.sizeRate;
        engine::GameObject& shooter = Shooter(arena, c.gun);
        shooter.transform().SetLocalScale(glm::vec3(c.scale));
        if (c.gun == Gun::Player) {
            // Set only after the first frame, since the gun's start would overwrite the
            // multiplier.
            arena.playerGun().BulletDestroyDistance = c.range;
            arena.playerGun().boosterMultiplier = c.booster;
        } else {
            arena.botGun(1).BulletDestroyDistance = c.range;
        }
        // Lets the gun work out its boosted range from the new values before a drop is judged by
        // it.
        arena.Frames(1);
        // Straight above the shooter, where nothing else is to be hit.
        const glm::vec3 start = shooter.transform().position();
        // Placed relative to the shooter's old centre, which is why `start` is read before the
        // shooter is moved.
        PooledObject& drop = TakeDrop(arena, c.gun, start + glm::vec3(0.0f, c.height, 0.0f));
        arena.Place(shooter, start + glm::vec3(0.0f, c.shooterRise, 0.0f),
                    shooter.transform().eulerAngles().y);
        arena.Frames(1);
        EXPECT_EQ(Flying(drop), c.flying);
    }
}

TEST(Water, ADropThatReachesNothingReturnsAtTheEndOfItsLifeEvenInsideRange) {
    struct Case {
        Gun gun;
        float lifeSeconds;
    };
    for (const Case c : {Case{Gun::Player, 3.0f}, Case{Gun::Bot1, 2.0f}}) {
        SCOPED_TRACE(Name(c.gun));
        ArenaFixture arena({.bots = 2});
        StillGuns(arena);
        arena.Frames(2);
        // Eight units up is well inside the range and clear of the fighters, so only the end of
        // its life can bring the drop back.
        const glm::vec3 above = Shooter(arena, c.gun).transform().position() + glm::vec3(0.0f, 8.0f, 0.0f);
        PooledObject& drop = TakeDrop(arena, c.gun, above);
        // Stops two frames before the life ends; the three frames after the check carry it past.
        arena.RunFor(c.lifeSeconds - 2.0f * ArenaFixture::kFrame);
        EXPECT_TRUE(Flying(drop)) << "still in flight just before its life ends";
        arena.Frames(3);
        EXPECT_FALSE(Flying(drop));
        const ObjectPool* pool = arena.PoolOf(DropTemplate(arena, c.gun));
        ASSERT_NE(pool, nullptr);
        // A destroyed drop would appear in neither count, so 1 idle and 0 active proves it was
        // returned.
        EXPECT_EQ(pool->inactiveCount(), 1) << "back in its pool, not destroyed";
        EXPECT_EQ(pool->activeCount(), 0);
    }
}

TEST(Water, AReusedDropLivesItsFullLifeFromItsNewFlight) {
    struct Case {
        Gun gun;
        float lifeSeconds;
    };
    for (const Case c : {Case{Gun::Player, 3.0f}, Case{Gun::Bot1, 2.0f}}) {
        SCOPED_TRACE(Name(c.gun));
        ArenaFixture arena({.bots = 2});
        StillGuns(arena);
        arena.Frames(2);
        const glm::vec3 above = Shooter(arena, c.gun).transform().position() + glm::vec3(0.0f, 8.0f, 0.0f);
        PooledObject& first = TakeDrop(arena, c.gun, above);
        arena.RunFor(0.5f);
        // For the player's drop the first flight would have ended at 3.0 s. It is returned at 0.5
        // s and taken again at 1.0 s, so its new life ends at 4.0 s.
        first.ReturnToPool(); // as a hit returns it, long before its life ends
        arena.RunFor(0.5f);
        PooledObject& second = TakeDrop(arena, c.gun, above);
        ASSERT_EQ(&second, &first);
        // The first flight's scheduled return would fall due here; it was cancelled with that flight.
        arena.RunFor(c.lifeSeconds - 0.1f);
        // Now at 3.9 s for the player's drop and 2.9 s for the bot's: past the old due times of
        // 3.0 s and 2.0 s, but 0.1 s short of the new ones.
        EXPECT_TRUE(Flying(second));
        arena.RunFor(0.2f);
        EXPECT_FALSE(Flying(second));
    }
}

TEST(Water, AHitPushesAlongTheFlightOnlyInPlayButCreditsAlways) {
    struct Case {
        const char* name;
        Gun gun;
        bool victimIsPlayer;
        bool playing;
        // The key names the fighter that was hit and the value names the shooter, so "0" holding
        // "player" means the player hit bot 0 last.
        const char* creditKey;
        const char* credit;
    };
    const Case cases[] = {
        {"player's water on bot 0 in play", Gun::Player, false, true, "0", "player"},
        {"player's water on bot 0 in the countdown", Gun::Player, false, false, "0", "player"},
        {"bot 1's water on the player in play", Gun::Bot1, true, true, "player", "1"},
        {"bot 1's water on the player in the countdown", Gun::Bot1, true, false, "player", "1"},
        {"bot 1's water on bot 0 in play", Gun::Bot1, false, true, "0", "1"},
        {"bot 1's water on bot 0 in the countdown", Gun::Bot1, false, false, "0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArenaFixture arena({.bots = 2});
        StillGuns(arena);
        // A starting value that names no fighter in this arena, so the check below passes only if
        // the hit wrote the credit.
        engine::PlayerPrefs::SetString(c.creditKey, "333");
        arena.match().playing = c.playing;
        // Keep the player's own movement out of the figures.
        arena.playerMovement().speed = 0.0f;
        engine::GameObject& victim = c.victimIsPlayer ? arena.player() : arena.bot(0);
        arena.Place(victim, glm::vec3(0.0f, 3.0f, 0.0f));
        // The shooter stands 14 to the side along z, away from the drop's path along x, so the
        // victim is the only one hit.
        arena.Place(Shooter(arena, c.gun), glm::vec3(0.0f, 3.0f, 14.0f));
        // Keeps the player clear of a drop meant for bot 0. When the player is the shooter, this
        // moves it from +14 to -14, which is just as far off the path.
        if (!c.victimIsPlayer) {
            arena.Place(arena.player(), glm::vec3(0.0f, 3.0f, -14.0f));
        }
        arena.Frames(2);
        // Flying along +x (yaw 90), placed inside the victim.
        PooledObject& drop = TakeDrop(arena, c.gun, victim.transform().position(), 90.0f);
        arena.Frames(2);
        EXPECT_FALSE(Flying(drop)) << "a hit consumes the drop";
        EXPECT_EQ(engine::PlayerPrefs::GetString(c.creditKey), c.credit);
        const glm::vec3 velocity = victim.GetComponent<engine::Rigidbody>()->velocity();
        if (c.playing) {
            // 800 N for one 0.02 s step on 2 kg: 8 m/s, less a little floor friction since.
            EXPECT_NEAR(velocity.x, 8.0f, 1.0f);
        } else {
            // In the countdown the drop is still consumed and credited, but the victim must not
            // gain any speed.
            EXPECT_NEAR(velocity.x, 0.0f, 1e-3f);
        }
        EXPECT_NEAR(velocity.z, 0.0f, 1e-3f);
    }
}

TEST(Water, PassesThroughItsOwnShooter) {
    for (const Gun gun : {Gun::Player, Gun::Bot1}) {
        SCOPED_TRACE(Name(gun));
        ArenaFixture arena({.bots = 2});
        StillGuns(arena);
        // Pushes happen only in play, so without this the velocity check below would pass even if
        // the drop did hit its shooter.
        arena.match().playing = true;
        arena.playerMovement().speed = 0.0f;
        // The key a hit on the shooter itself would write to; it must keep the value set here.
        const std::string creditKey = gun == Gun::Player ? "player" : "1";
        engine::PlayerPrefs::SetString(creditKey, "333");
        engine::GameObject& shooter = Shooter(arena, gun);
        arena.Frames(2);
        // Put right inside the shooter, just as the hit test does with its victim, so a missing
        // hit cannot be due to a missing contact.
        PooledObject& drop = TakeDrop(arena, gun, shooter.transform().position(), 90.0f);
        arena.Frames(3);
        EXPECT_TRUE(Flying(drop)) << "not consumed by its own shooter";
        EXPECT_EQ(engine::PlayerPrefs::GetString(creditKey), "333");
        EXPECT_NEAR(glm::length(shooter.GetComponent<engine::Rigidbody>()->velocity()), 0.0f, 1e-3f);
    }
}

TEST(Water, DropsDrawnWhileAReplayIsSetUpGoStraightBackAndNeverFly) {
    for (const Gun gun : {Gun::Player, Gun::Bot1}) {
        // A fresh drop is activated for the first time under the guard; a reused one comes from
        // the idle list. Both paths must send it back.
        for (const bool reused : {false, true}) {
            SCOPED_TRACE(std::string(Name(gun)) + (reused ? ", reused drop" : ", fresh drop"));
            ArenaFixture arena({.bots = 2});
            std::vector<std::string> lines;
            const int listener =
                engine::Log::AddListener([&](std::string_view line) { lines.emplace_back(line); });
            arena.Frames(2);
            const engine::Template& prefab = DropTemplate(arena, gun);
            // Runs before the flag is set, so that this first trip is an ordinary one and leaves
            // an idle drop in the pool.
            if (reused) {
                PooledObject::GetPooledInstance<PooledObject>(arena.scene(), prefab)->ReturnToPool();
            }
            arena.match().restartGameBool = true;
            if (gun == Gun::Player) {
                arena.playerGun().SpawnBullet(1);
            } else {
                arena.botGun(1).SpawnBullet1();
            }
            ObjectPool* pool = arena.PoolOf(prefab);
            ASSERT_NE(pool, nullptr);
            EXPECT_EQ(pool->activeCount(), 0);
            EXPECT_EQ(pool->inactiveCount(), 1) << "kept by its pool, not destroyed";
            std::vector<engine::Transform*> idle;
            // The pool has made one instance, so its first child is the drop in question.
            engine::GameObject& instance = pool->transform().GetChild(0).gameObject();
            const glm::vec3 placed = instance.transform().position();
            arena.RunFor(0.5f);
            EXPECT_EQ(instance.transform().position(), placed) << "an idle drop does not move";
            EXPECT_FALSE(instance.activeSelf());
            // This line is what a drop logs when it returns without a pool; seeing it would mean
            // the guard ran before the drop knew its pool.
            for (const std::string& line : lines) {
                EXPECT_NE(line, "I die!");
            }
            // The listener writes to `lines`, which is destroyed before the arena, so it has to be
            // removed here.
            engine::Log::RemoveListener(listener);
        }
    }
}

// Player and nine bots all spraying at one another in play.
struct LobbySnapshot {
    // The player comes first, then the bots in slot order; `credits` uses the same order.
    std::vector<glm::vec3> positions;
    std::vector<std::string> credits;
    int liveDrops = 0;
    // Compares every member, with floats matched exactly and no tolerance, so the smallest
    // divergence between two runs shows.
    bool operator==(const LobbySnapshot&) const = default;
};

// With `madeAhead`, every pool is filled to its gun's peak first, as an arena does at load.
LobbySnapshot RunLobby(uint64_t seed, float seconds, bool madeAhead = false) {
    ArenaFixture arena({.bots = 9, .seed = seed});
    // Must come before the guns fire, so that even the first drop is taken from the ready ones.
    if (madeAhead) {
        ObjectPool::Prefill(arena.scene(), arena.playerDrop(), Shoot::MostDropsInFlight());
        for (int slot = 0; slot < arena.botCount(); ++slot) {
            ObjectPool::Prefill(arena.scene(), arena.botDrop(slot), BulletSpawner::MostDropsInFlight());
        }
    }
    // With play on, hits push the fighters, so any difference in the water carries into the
    // positions compared later.
    arena.match().playing = true;
    arena.playerGun().PlayerFire();
    for (int slot = 0; slot < arena.botCount(); ++slot) {
        arena.botGun(slot).BotFire();
    }
    arena.RunFor(seconds);
    LobbySnapshot snapshot;
    snapshot.positions.push_back(arena.player().transform().position());
    snapshot.credits.push_back(engine::PlayerPrefs::GetString("player"));
    for (int slot = 0; slot < arena.botCount(); ++slot) {
        snapshot.positions.push_back(arena.bot(slot).transform().position());
        snapshot.credits.push_back(engine::PlayerPrefs::GetString(std::to_string(slot)));
    }
    snapshot.liveDrops = arena.LiveDrops();
    return snapshot;
}

TEST(Water, ALobbyWithOneSeedEndsInTheSameState) {
    const LobbySnapshot first = RunLobby(11, 3.0f);
    const LobbySnapshot second = RunLobby(11, 3.0f);
    EXPECT_EQ(first, second);
    // Guards against two empty lobbies comparing equal.
    EXPECT_GT(first.liveDrops, 0);
    const LobbySnapshot other = RunLobby(12, 3.0f);
    EXPECT_NE(first.positions, other.positions) << "the seed does reach the water";
}

// Drops made ahead are numbered and ordered as drops made on demand, so that contact order, credits and
// pushes are the same.
TEST(Water, ALobbyFromPoolsMadeAheadPlaysAsOneWhosePoolsGrow) {
    EXPECT_EQ(RunLobby(11, 3.0f, true), RunLobby(11, 3.0f));
}

TEST(Water, TheNumberOfDropsInFlightStaysBounded) {
    ArenaFixture arena({.bots = 9});
    arena.match().playing = false; // nobody is pushed off, so every gun keeps spraying
    arena.playerGun().PlayerFire();
    for (int slot = 0; slot < arena.botCount(); ++slot) {
        arena.botGun(slot).BotFire();
    }
    // Player: at most 100 + 100 drops a second for 3 s; bots: at most 59 + 59 a second for 2 s.
    const int ceiling = 200 * 3 + 9 * 118 * 2;
    int most = 0;
    // Twelve seconds is four lives of a player's drop and six of a bot's, long enough for a count
    // that keeps growing to pass the ceiling.
    for (int second = 0; second < 12; ++second) {
        arena.RunFor(1.0f);
        most = std::max(most, arena.LiveDrops());
        // The ceiling is 600 for the player plus 9 x 236 = 2124 for the bots, 2724 together.
        EXPECT_LE(arena.LiveDrops(), ceiling);
    }
    EXPECT_GT(most, 1000) << "a full lobby keeps many drops in flight";
    int created = 0;
    for (int slot = 0; slot < arena.botCount(); ++slot) {
        const ObjectPool* pool = arena.PoolOf(arena.botDrop(slot));
        ASSERT_NE(pool, nullptr);
        // Active and idle together are all the drops a pool has made and kept, so the sum shows
        // how far it has grown.
        created += pool->activeCount() + pool->inactiveCount();
    }
    // 2124 is two seconds of fire from nine bots. Without reuse, twelve seconds could make up to 9
    // x 118 x 12 = 12744 drops.
    EXPECT_LE(created, 9 * 118 * 2) << "pools grow to the peak, not with time";
}

} // namespace
