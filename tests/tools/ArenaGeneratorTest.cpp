// tests/tools/ArenaGeneratorTest.cpp: the committed arena files are exactly what the generator makes,
// and every generated arena is playable.
#include "tools/ArenaGenerator.h"

#include "content/ArenaData.h"
#include "support/ShippedArenas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

const std::filesystem::path kArenaDir = test::ShippedArenaDir();

TEST(ArenaGenerator, CommittedFilesMatchTheGenerator) {
    for (int level = 1; level <= kArenaCount; ++level) {
        SCOPED_TRACE(level);
        std::ifstream file(kArenaDir / content::ArenaFileName(level), std::ios::binary);
        ASSERT_TRUE(file) << "missing " << content::ArenaFileName(level)
                          << ": run build/tools/generate_arenas";
        const std::string committed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_EQ(committed, content::WriteArena(tools::GenerateArena(level)))
            << content::ArenaFileName(level)
            << " differs from the generator: run build/tools/generate_arenas";
    }
}

TEST(ArenaGenerator, EveryArenaLoadsAndKeepsItsPromises) {
    // Per shape, since each shape sets its own lobby and strength: (bots, kills) of its previous level.
    std::map<content::ArenaShape, std::pair<int, int>> previous;
    for (int level = 1; level <= kArenaCount; ++level) {
        SCOPED_TRACE(level);
        const content::ArenaLoad load = content::LoadArena(kArenaDir, level);
        ASSERT_TRUE(load.arena) << load.errors.at(0);
        const content::ArenaData& arena = *load.arena;
        EXPECT_GE(arena.botCount(), 3);
        EXPECT_LE(arena.botCount(), 9);
        int kills = 0;
        for (const int k : arena.startingKills) {
            kills += k;
        }
        if (const auto before = previous.find(arena.shape); before != previous.end()) {
            EXPECT_GE(arena.botCount(), before->second.first)
                << "a shape's lobby never shrinks as levels rise";
            if (before->second.first == arena.botCount()) {
                EXPECT_GE(kills, before->second.second)
                    << "a shape's starting strength never drops while its lobby size stays";
            }
        }
        previous[arena.shape] = {arena.botCount(), kills};
        EXPECT_GE(arena.wanderPoints.size(), 4u);
        EXPECT_FALSE(arena.waterBoosterPoints.empty());
        EXPECT_FALSE(arena.speedBoosterPoints.empty());
        for (const glm::vec3& p : arena.wanderPoints) {
            EXPECT_TRUE(arena.IsOnFloor({p.x, p.z}));
        }
        for (const glm::vec3& spawn : arena.spawnPoints) {
            EXPECT_GT(glm::distance(spawn, arena.playerStart), 7.0f) << "no bot starts on top of the player";
        }
    }
    const std::vector<int> firstKills = tools::GenerateArena(1).startingKills;
    EXPECT_FALSE(firstKills.empty());
    EXPECT_TRUE(std::all_of(firstKills.begin(), firstKills.end(), [](int kills) { return kills == 0; }))
        << "the first level is gentle: every bot starts fresh";
}

// At "Go!" everyone faces +z with the stick untouched: nobody may stand where another's water goes.
TEST(ArenaGenerator, NobodyStartsInAnothersStream) {
    for (int level = 1; level <= kArenaCount; ++level) {
        SCOPED_TRACE(level);
        const content::ArenaLoad load = content::LoadArena(kArenaDir, level);
        ASSERT_TRUE(load.arena);
        const content::ArenaData& arena = *load.arena;
        struct Fighter {
            glm::vec2 at;
            int kills;
        };
        std::vector<Fighter> fighters{{{arena.playerStart.x, arena.playerStart.z}, 0}};
        for (size_t i = 0; i < arena.spawnPoints.size(); ++i) {
            fighters.push_back({{arena.spawnPoints[i].x, arena.spawnPoints[i].z}, arena.startingKills[i]});
        }
        for (size_t a = 0; a < fighters.size(); ++a) {
            for (size_t b = 0; b < fighters.size(); ++b) {
                if (a == b) {
                    continue;
                }
                SCOPED_TRACE(testing::Message() << "fighter " << b << " before fighter " << a);
                const float range = tools::OpeningRange(fighters[a].kills);
                EXPECT_FALSE(tools::InOpeningStream(fighters[a].at, fighters[b].at, range));
                // Plainly: the first nozzle's drops, before any drift, fly a line 1.92 right of the centre
                // (0.4 x the 4.8 muzzle); the target's body (2.4) must not cross it within the range.
                const glm::vec2 offset = fighters[b].at - fighters[a].at;
                const bool ahead = offset.y > 0.0f && std::abs(offset.x - 1.92f) < 2.4f;
                EXPECT_FALSE(ahead && glm::length(offset) < range);
            }
        }
    }
}

TEST(ArenaGenerator, TheStreamTestSeesWhatIsInFront) {
    struct Case {
        const char* name;
        glm::vec2 target;
        bool inStream;
    };
    const Case cases[] = {
        {"straight ahead, close", {0.0f, 6.0f}, true},
        {"straight ahead, at the range", {0.0f, 25.0f}, true},
        {"straight ahead, past the range and a body", {0.0f, 28.5f}, false},
        {"on the muzzle's side", {4.0f, 12.0f}, true},
        {"far to the side", {12.0f, 10.0f}, false},
        {"behind", {0.0f, -6.0f}, false},
        {"level with it", {6.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools::InOpeningStream({0.0f, 0.0f}, c.target, tools::OpeningRange(0)), c.inStream);
    }
}

TEST(ArenaGenerator, ShrinkingArenasComeEarlyAndOften) {
    int first = 0;
    int count = 0;
    for (int level = 1; level <= kArenaCount; ++level) {
        SCOPED_TRACE(level);
        const content::ArenaData arena = tools::GenerateArena(level);
        const bool shrinks = arena.family == content::ArenaFamily::Platforms;
        // The floors with gaps and corners a bot walking straight falls into are the ones bots walk on paths.
        const bool gappy = arena.shape == content::ArenaShape::Ring ||
                           arena.shape == content::ArenaShape::Islands ||
                           arena.shape == content::ArenaShape::Cross;
        EXPECT_EQ(shrinks, gappy);
        if (shrinks) {
            count += 1;
            first = first == 0 ? level : first;
            EXPECT_TRUE(arena.IsOnCore({arena.playerStart.x, arena.playerStart.z}))
                << "the player starts on the core";
            EXPECT_LT(arena.tiles.size() * 5, arena.enemyPoints2.size());
        }
    }
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 10);
    EXPECT_GE(count, 40);
}

} // namespace

namespace {

// Whether a bot walking the straight line from `a` to `b` stays on the floor all the way.
bool StraightWalkStaysOnFloor(const content::ArenaData& arena, const glm::vec3& a, const glm::vec3& b) {
    constexpr int kSteps = 64;
    for (int i = 0; i <= kSteps; ++i) {
        const glm::vec3 p = glm::mix(a, b, static_cast<float>(i) / kSteps);
        if (!arena.IsOnFloor({p.x, p.z})) {
            return false;
        }
    }
    return true;
}

TEST(ArenaGenerator, RegionArenasComeEarlyOftenAndNeverTwiceAlike) {
    int first = 0;
    int count = 0;
    content::ArenaData previous = tools::GenerateArena(1);
    for (int level = 2; level <= kArenaCount; ++level) {
        SCOPED_TRACE(level);
        const content::ArenaData arena = tools::GenerateArena(level);
        const bool sameTheme =
            arena.theme.floor == previous.theme.floor && arena.theme.rim == previous.theme.rim &&
            arena.theme.sky == previous.theme.sky && arena.theme.pattern == previous.theme.pattern;
        EXPECT_FALSE(arena.family == previous.family && arena.shape == previous.shape && sameTheme)
            << "two levels in a row of the same family, shape and theme";
        previous = arena;
        if (arena.family != content::ArenaFamily::Regions) {
            continue;
        }
        count += 1;
        first = first == 0 ? level : first;
        EXPECT_GE(arena.regions.size(), 2u);
        EXPECT_LE(arena.regions.size(), 4u);
        for (size_t r = 0; r < arena.regions.size(); ++r) {
            SCOPED_TRACE(testing::Message() << "region " << r);
            const content::ArenaRegion& region = arena.regions[r];
            const std::vector<glm::vec3> wander = region.AllWanderPoints();
            ASSERT_FALSE(region.changeRegion.empty()) << "every region leads on to another";
            // The last bot is carried to the x of one wander point and the z of another.
            for (const glm::vec3& a : wander) {
                for (const glm::vec3& b : wander) {
                    EXPECT_TRUE(arena.IsOnRegion(static_cast<int>(r), {a.x, b.z}));
                }
            }
            // A bot walks straight: from each of its region's points to each gate, and from a gate to each
            // point of the region the gate leads into.
            for (const content::RegionGate& gate : region.changeRegion) {
                for (const glm::vec3& p : region.wanderPoints) {
                    EXPECT_TRUE(StraightWalkStaysOnFloor(arena, p, gate.at));
                }
                for (const glm::vec3& p :
                     arena.regions[static_cast<size_t>(gate.nextRegionID)].wanderPoints) {
                    EXPECT_TRUE(StraightWalkStaysOnFloor(arena, gate.at, p));
                }
            }
        }
    }
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 7);
    EXPECT_GE(count, 40);
}

// Shape, palette and floor pattern come round at their own paces, so a look comes back only after many
// levels, and every arena has scenery afloat round it.
TEST(ArenaGenerator, ArenasThatLookAlikeAreManyLevelsApart) {
    std::vector<content::ArenaData> arenas;
    for (int level = 1; level <= kArenaCount; ++level) {
        arenas.push_back(tools::GenerateArena(level));
        EXPECT_GE(arenas.back().props.size(), 6u) << level;
    }
    for (size_t a = 0; a < arenas.size(); ++a) {
        for (size_t b = a + 1; b < arenas.size() && b < a + 70; ++b) {
            const content::ArenaTheme& x = arenas[a].theme;
            const content::ArenaTheme& y = arenas[b].theme;
            EXPECT_FALSE(arenas[a].shape == arenas[b].shape && x.floor == y.floor && x.sky == y.sky &&
                         x.pattern == y.pattern)
                << "levels " << a + 1 << " and " << b + 1 << " look alike";
        }
    }
}

} // namespace
