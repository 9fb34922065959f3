// tests/tools/ArenaGeneratorTest.cpp: the committed arena files are exactly what the generator makes,
// and every generated arena is playable.
#include "tools/ArenaGenerator.h"

#include "content/ArenaData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

const std::filesystem::path kArenaDir = std::filesystem::path(SPRITZEL_SOURCE_DIR) / "assets" / "arenas";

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
    int previousBots = 0;
    int previousKills = 0;
    for (int level = 1; level <= kArenaCount; ++level) {
        SCOPED_TRACE(level);
        const content::ArenaLoad load = content::LoadArena(kArenaDir, level);
        ASSERT_TRUE(load.arena) << load.errors.at(0);
        const content::ArenaData& arena = *load.arena;
        EXPECT_GE(arena.botCount(), 3);
        EXPECT_LE(arena.botCount(), 9);
        EXPECT_GE(arena.botCount(), previousBots) << "lobbies never shrink as levels rise";
        int kills = 0;
        for (const int k : arena.startingKills) {
            kills += k;
        }
        if (arena.botCount() == previousBots) {
            EXPECT_GE(kills, previousKills) << "starting strength never drops while the lobby size stays";
        }
        previousBots = arena.botCount();
        previousKills = kills;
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
    EXPECT_EQ(tools::GenerateArena(1).startingKills, (std::vector<int>{0, 0, 0}))
        << "the first level is gentle";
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
