// tests/match/RegionMatchTest.cpp: a match in an arena divided into regions: the lobby created region by
// region, bots that keep to their region and change it at its gates, the last bot carried to the player,
// and the player's region from the markers.
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"

#include "bots/BotFieldOfView.h"
#include "bots/RandomMovement.h"
#include "combat/BulletSpawner.h"
#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "match/GameManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kPitch = 30.0f; // between the platforms' centres along x
constexpr float kSide = 24.0f;

float CentreX(int region, int regions) {
    return kPitch * (static_cast<float>(region) - static_cast<float>(regions - 1) * 0.5f);
}

// A row of square platforms along x, one region each with `bots[r]` bots, joined by wide bridges; each
// region's gates sit at its bridge mouths and its marker covers its platform. The player starts on
// `playerRegion`'s platform, behind its bots.
content::ArenaData RowOfRegions(const std::vector<int>& bots, int level, int playerRegion = 0) {
    content::ArenaData arena;
    arena.level = level;
    arena.family = content::ArenaFamily::Regions;
    arena.shape = content::ArenaShape::Pair;
    arena.size = 40.0f;
    const int regions = static_cast<int>(bots.size());
    const float half = kSide * 0.5f;
    for (int r = 0; r < regions; ++r) {
        const float c = CentreX(r, regions);
        content::FloorPiece platform;
        platform.outline = {{c - half, -half}, {c + half, -half}, {c + half, half}, {c - half, half}};
        platform.region = r;
        arena.floor.push_back(platform);
        if (r + 1 < regions) {
            const float from = c + half - 0.5f;
            const float to = CentreX(r + 1, regions) - half + 0.5f;
            content::FloorPiece bridge;
            bridge.outline = {{from, -9.0f}, {to, -9.0f}, {to, 9.0f}, {from, 9.0f}};
            arena.floor.push_back(bridge);
        }
        content::ArenaRegion region;
        for (const float x : {-6.0f, 0.0f, 6.0f}) {
            for (const float z : {-6.0f, 0.0f, 6.0f}) {
                region.wanderPoints.push_back({c + x, 3.0f, z});
            }
        }
        if (r + 1 < regions) {
            region.changeRegion.push_back({{c + 9.5f, 3.0f, 0.0f}, r + 1});
        }
        if (r > 0) {
            region.changeRegion.push_back({{c - 9.5f, 3.0f, 0.0f}, r - 1});
        }
        for (int k = 0; k < bots[static_cast<size_t>(r)]; ++k) {
            region.spawnPoints.push_back({c - 9.0f + 6.0f * static_cast<float>(k), 3.0f, 8.0f});
            region.startingKills.push_back(r);
        }
        region.markers.push_back({{c, 3.0f, 0.0f}, {kSide, 12.0f, kSide}});
        arena.regions.push_back(region);
    }
    arena.playerStart = {CentreX(playerRegion, regions), 3.0f, -6.0f};
    arena.camera = arena.playerStart + glm::vec3(0.0f, 40.0f, -23.0f);
    arena.waterBoosterPoints.push_back(arena.regions[0].wanderPoints[0]);
    arena.speedBoosterPoints.push_back(arena.regions[0].wanderPoints[1]);
    arena.FlattenRegions();
    return arena;
}

struct RegionFixture {
    explicit RegionFixture(const std::vector<int>& bots, int level = 1, int playerRegion = 0) {
        f.arena() = RowOfRegions(bots, level, playerRegion);
        f.Open();
    }
    GameManager1& match() { return *static_cast<GameManager1*>(GameManagerT<Family1>::Instance); }
    engine::GameObject& bot(int slot) { return *match().bots.at(static_cast<size_t>(slot)); }
    RandomMovement1& mover(int slot) { return *bot(slot).GetComponent<RandomMovement1>(); }
    MoveSpinner1& playerMover() { return *f.player().GetComponent<MoveSpinner1>(); }
    engine::Transform& model(int slot) {
        engine::Transform& body = bot(slot).transform();
        return body.GetChild(body.childCount() - 1);
    }
    // Nobody sprays and the player stands still, so only what a test does moves anyone.
    void Quiet() {
        for (const auto& bot : match().bots) {
            bot->GetComponent<BulletSpawner1>()->BotFiredEnd();
        }
        match().playerMOve->speed = 0.0f;
        match().playerShoot->PlayerFiredEnd();
    }
    // Drops a bot below the arena.
    void Drop(int slot) { bot(slot).transform().SetPosition({40.0f, -2.0f, 40.0f}); }
    // Into play (the fighter lists are made by then) with a quiet lobby.
    void StartQuietly() {
        f.Frames(2);
        f.Press("preMatchPlayButton");
        f.Frames(1);
        Quiet();
        f.Seconds(3.1f);
    }

    test::MatchFixture f{3, 1, 5};
};

TEST(RegionMatch, TheLobbyIsCreatedRegionByRegionWithTheFeedCountingToTen) {
    RegionFixture r({3, 2, 4}, 17);
    r.f.Frames(2);
    r.f.Press("preMatchPlayButton");
    std::vector<std::string> feed;
    float lobbyFull = -1.0f;
    int playingDuringFeed = 0;
    std::vector<glm::vec3> created;
    for (float t = 0.0f; t < 2.5f; t += 1.0f / 60.0f) {
        r.f.Frames(1);
        if (created.empty()) {
            for (const auto& bot : r.match().bots) {
                created.push_back(bot ? bot->transform().position() : glm::vec3(1e9f));
            }
        }
        const std::string line = r.f.TextOf("nameText");
        if (feed.empty() || feed.back() != line) {
            feed.push_back(line);
        }
        if (lobbyFull < 0.0f && line.find("Lobby Full!") != std::string::npos) {
            lobbyFull = t;
        }
        playingDuringFeed = std::max(playingDuringFeed, engine::PlayerPrefs::GetInt("playing"));
    }
    GameManager1& match = r.match();
    EXPECT_EQ(match.totalBotsCount, 9);
    EXPECT_EQ(match.botIndex, 9);
    ASSERT_EQ(match.bots.size(), 9u);
    const int regionOfSlot[] = {0, 0, 0, 1, 1, 2, 2, 2, 2};
    const int kOfSlot[] = {0, 1, 2, 0, 1, 0, 1, 2, 3};
    for (int slot = 0; slot < 9; ++slot) {
        SCOPED_TRACE(slot);
        const int region = regionOfSlot[slot];
        EXPECT_EQ(r.bot(slot).GetComponent<BulletSpawner1>()->BotID, slot);
        EXPECT_EQ(r.mover(slot).regionID, region);
        EXPECT_EQ(r.bot(slot).GetComponent<BulletSpawner1>()->killCount, region)
            << "the slot's starting kills";
        const glm::vec3 spawn =
            r.f.arena().regions[static_cast<size_t>(region)].spawnPoints[static_cast<size_t>(kOfSlot[slot])];
        EXPECT_LT(glm::distance(created.at(static_cast<size_t>(slot)), spawn), 0.01f);
        // Level 17's sight in every region, widened by the starting kills as any bot's is.
        EXPECT_EQ(r.bot(slot).GetComponent<BotFieldOfView1>()->viewRadius,
                  26.0f + 2.0f * static_cast<float>(region));
        EXPECT_EQ(r.bot(slot).GetComponent<BotFieldOfView1>()->viewAngle, 60.0f);
    }
    ASSERT_EQ(feed.size(), 11u);
    EXPECT_EQ(feed[0].rfind("1/10 ", 0), 0u) << feed[0];
    EXPECT_EQ(feed[8].rfind("9/10 ", 0), 0u) << feed[8];
    EXPECT_EQ(feed[9].rfind("10/10 ", 0), 0u) << feed[9];
    // Every wait is 0.15 s: nine bots, the wait after the last, the player's.
    EXPECT_NEAR(lobbyFull, 11 * 0.15f, 0.05f);
    EXPECT_EQ(playingDuringFeed, 0) << "the camera waits for play";
    r.f.Seconds(1.0f);
    EXPECT_TRUE(match.playing);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("playing"), 1);
}

TEST(RegionMatch, ABotAloneInItsRegionRoamsUntilOnlyThePlayerIsLeftThenHuntsIt) {
    RegionFixture r({1, 2});
    r.StartQuietly();
    // Region 0's bot knows the player and two bots, none of them in its region.
    EXPECT_TRUE(r.mover(0).alivePlayersWithSameID.empty());
    EXPECT_EQ(r.mover(0).AiOptions, 0);
    // Region 1's bots have each other.
    for (const int slot : {1, 2}) {
        ASSERT_EQ(r.mover(slot).alivePlayersWithSameID.size(), 1u);
        EXPECT_EQ(r.mover(slot).alivePlayersWithSameID[0].Get(), &r.bot(3 - slot));
        EXPECT_EQ(r.mover(slot).targetToTrack.Get(), &r.bot(3 - slot));
        EXPECT_LE(r.mover(slot).AiOptions, 1);
    }
    r.Drop(1);
    r.f.Seconds(0.5f);
    EXPECT_EQ(r.mover(0).AiOptions, 0) << "two fighters known: roams";
    EXPECT_EQ(r.mover(2).AiOptions, 0) << "alone now, with two fighters known: roams";
    r.Drop(2);
    r.f.Seconds(0.5f);
    // The last bot shares the player's region: it just hunts, nobody is carried anywhere.
    EXPECT_EQ(r.mover(0).AiOptions, 2);
    EXPECT_EQ(r.mover(0).targetToTrack.Get(), &r.f.player());
    EXPECT_EQ(r.mover(0).regionID, 0);
    EXPECT_FALSE(r.mover(0).StartTimerForTransportationBool);
}

TEST(RegionMatch, TheLastBotIsCarriedToThePlayersRegionFrozenShrunkAndGrowsBack) {
    RegionFixture r({0, 2});
    std::vector<std::string> log;
    const auto listener = engine::Log::AddListener([&](std::string_view line) { log.emplace_back(line); });
    r.StartQuietly();
    ASSERT_EQ(r.match().bots.size(), 2u);
    // Bot 0 goes first; while it falls its own mover sees a lobby of one, but a knocked-out bot is never
    // carried anywhere.
    r.Drop(0);
    int frames = 0;
    while (!r.mover(1).StartTimerForTransportationBool && frames++ < 30) {
        r.f.Frames(1);
    }
    engine::Log::RemoveListener(listener);
    ASSERT_TRUE(r.mover(1).StartTimerForTransportationBool);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Last Mohican!! Go get him!"), 1);
    EXPECT_EQ(r.mover(0).regionID, 1) << "the knocked-out bot stays where it was";
    EXPECT_EQ(r.mover(1).regionID, 0);
    EXPECT_EQ(r.mover(1).AiOptions, 2);
    EXPECT_EQ(r.mover(1).targetToTrack.Get(), &r.f.player());
    // At the x of one of region 0's wander points and the z of another.
    const glm::vec3 at = r.bot(1).transform().position();
    std::set<float> xs;
    std::set<float> zs;
    for (const glm::vec3& p : r.f.arena().regions[0].wanderPoints) {
        xs.insert(p.x);
        zs.insert(p.z);
    }
    EXPECT_TRUE(xs.count(at.x)) << at.x;
    EXPECT_TRUE(zs.count(at.z)) << at.z;
    EXPECT_TRUE(r.bot(1).GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_LT(r.model(1).localScale().x, 0.2f) << "shrunk to nothing, growing back from the next step";

    // A pause holds the freeze and the regrowth.
    const float timer = r.mover(1).timerForTransportation;
    const float scale = r.model(1).localScale().x;
    r.match().PauseGame();
    r.f.Frames(30);
    EXPECT_EQ(r.mover(1).timerForTransportation, timer);
    EXPECT_EQ(r.model(1).localScale().x, scale);
    r.match().ContinueGame();

    // 0.05 a step: whole again within half a second, while the bot still does not move on its own.
    r.f.Seconds(0.5f);
    EXPECT_GE(r.model(1).localScale().x, 1.0f);
    EXPECT_LE(r.model(1).localScale().x, 1.05f + 1e-4f);
    EXPECT_LT(glm::distance(r.bot(1).transform().position(), at), 0.01f);
    r.f.Seconds(1.6f);
    EXPECT_FALSE(r.mover(1).StartTimerForTransportationBool);
    EXPECT_FALSE(r.bot(1).GetComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(r.mover(1).speedMultiplierBeforeTransportation, 1.0f);
    const float before = glm::distance(r.bot(1).transform().position(), r.f.player().transform().position());
    r.f.Seconds(0.5f);
    EXPECT_LT(glm::distance(r.bot(1).transform().position(), r.f.player().transform().position()), before)
        << "free again, it hunts the player";
}

TEST(RegionMatch, AGateSwitchesEveryBotHeadingForItIntoTheNextRegion) {
    RegionFixture r({2, 2});
    r.StartQuietly();
    r.Drop(3);
    r.f.Seconds(0.5f);
    // Bot 0 heads for region 0's gate; bot 1, wherever bot 0 is, steps into the gate's volume.
    engine::GameObject* gate = nullptr;
    for (const auto& point : r.match().enemyPoints[0].enemyPoints) {
        if (point && point->GetComponent<ChangeRegion>()) {
            gate = point.Get();
        }
    }
    ASSERT_NE(gate, nullptr);
    r.mover(0).SetTarget(gate);
    r.bot(1).transform().SetPosition(gate->transform().position());
    int frames = 0;
    while (r.mover(0).regionID == 0 && frames++ < 30) {
        r.f.Frames(1);
        r.mover(0).SetTarget(r.mover(0).regionID == 0 ? gate : r.mover(0).target.Get());
    }
    ASSERT_EQ(r.mover(0).regionID, 1);
    // The list is rebuilt from the new region's bots, the knocked-out one included until the next sweep.
    const auto& same = r.mover(0).alivePlayersWithSameID;
    EXPECT_NE(std::find(same.begin(), same.end(), r.match().bots[2]), same.end());
    EXPECT_NE(std::find(same.begin(), same.end(), r.match().bots[3]), same.end());
    EXPECT_EQ(r.mover(0).points, r.match().enemyPoints[1].enemyPoints);
    const auto& regionOne = r.match().enemyPoints[1].enemyPoints;
    EXPECT_NE(std::find(regionOne.begin(), regionOne.end(), r.mover(0).target), regionOne.end())
        << "its new target is one of region 1's points";
    r.f.Frames(3);
    EXPECT_EQ(std::find(same.begin(), same.end(), r.match().bots[3]), same.end()) << "swept in the next step";
}

TEST(RegionMatch, MarkersTellWhereThePlayerIs) {
    RegionFixture r({1, 1, 1}, 1, 1);
    r.f.Frames(3);
    EXPECT_EQ(r.playerMover().regionID, 1) << "its start marker counts from the first step";
    r.StartQuietly();
    r.f.player().transform().SetPosition({CentreX(2, 3), 3.0f, 0.0f});
    r.f.Frames(3);
    EXPECT_EQ(r.playerMover().regionID, 2);
    // A bot that strays onto another platform belongs to it too.
    r.bot(0).transform().SetPosition({CentreX(1, 3) + 5.0f, 3.0f, 5.0f});
    r.f.Frames(3);
    EXPECT_EQ(r.mover(0).regionID, 1);
}

// Roaming, a bot goes its way past a bot of another region in plain sight, but goes for the player.
TEST(RegionMatch, ARoamingBotIgnoresOtherRegionsBotsButNotThePlayer) {
    for (const bool playerInSight : {false, true}) {
        SCOPED_TRACE(playerInSight ? "the player ahead" : "a bot of region 1 ahead");
        RegionFixture r({1, 1});
        r.StartQuietly();
        ASSERT_EQ(r.mover(0).AiOptions, 0);
        // Bot 0 at region 0's end of the bridge, facing along it; on the bridge seven and a half units ahead,
        // clear of bot 0's body and of region 0's marker, stands the one it sees. Its wander target is back
        // on the far side.
        const glm::vec3 at(-6.5f, 3.0f, 0.0f);
        r.bot(0).transform().SetPosition(at);
        r.bot(0).transform().SetRotation(engine::LookRotation({1.0f, 0.0f, 0.0f}, engine::kUp));
        r.mover(1).SetEnabled(false);
        engine::GameObject& ahead = playerInSight ? r.f.player() : r.bot(1);
        engine::GameObject& aside = playerInSight ? r.bot(1) : r.f.player();
        ahead.transform().SetPosition({1.0f, 3.0f, 0.0f});
        aside.transform().SetPosition({-24.0f, 3.0f, 9.0f});
        engine::GameObject* behind = nullptr;
        for (const auto& point : r.match().enemyPoints[0].enemyPoints) {
            if (point && point->transform().position().x < -20.0f) {
                behind = point.Get();
            }
        }
        ASSERT_NE(behind, nullptr);
        r.mover(0).SetTarget(behind);
        // It keeps facing the one ahead, so that only where it goes tells what it made of it.
        r.mover(0).rotationDamping = 0.0f;
        r.f.Seconds(0.4f);
        if (!playerInSight) {
            ASSERT_EQ(r.mover(1).regionID, 1);
            ASSERT_FALSE(r.bot(0).GetComponent<BotFieldOfView1>()->visibleTargets.empty())
                << "it saw the bot";
        }
        const float moved = r.bot(0).transform().position().x - at.x;
        if (playerInSight) {
            EXPECT_GT(moved, 0.5f) << "it goes for the player";
        } else {
            EXPECT_LT(moved, -0.5f) << "it keeps to its round";
        }
    }
}

TEST(RegionMatch, AResumeKeepsEveryBotsWanderTarget) {
    RegionFixture r({2, 2});
    r.StartQuietly();
    std::vector<const engine::GameObject*> targets;
    for (int slot = 0; slot < 4; ++slot) {
        targets.push_back(r.mover(slot).target.Get());
    }
    r.match().PauseGame();
    r.f.Frames(2);
    r.match().ContinueGame();
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(r.mover(slot).target.Get(), targets[static_cast<size_t>(slot)]) << slot;
    }
}

} // namespace
