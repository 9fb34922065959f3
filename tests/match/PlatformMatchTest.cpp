// tests/match/PlatformMatchTest.cpp: the arenas whose floors fall away, played in process on a shipped
// arena: the bots walk paths on the arena's mesh, the tiles' timers start when play begins, each warning
// withdraws five patrol points, and the agents stop with the player's fall and the kill freeze.
#include "engine/animation.h"
#include "engine/navigation.h"
#include "engine/physics.h"

#include "bots/RandomMovement.h"
#include "combat/BulletSpawner.h"
#include "combat/MoveSpinner.h"
#include "combat/Shoot.h"
#include "content/ArenaData.h"
#include "content/PlatformArena.h"
#include "match/GameManager2.h"
#include "support/MatchFixture.h"
#include "support/ShippedArenas.h"

#include <gtest/gtest.h>

namespace {

const std::filesystem::path kArenaDir = test::ShippedArenaDir();
constexpr int kCrossLevel = 4; // the first arena that shrinks

struct PlatformFixture {
    explicit PlatformFixture(int level = kCrossLevel) {
        const content::ArenaLoad load = content::LoadArena(kArenaDir, level);
        EXPECT_TRUE(load.arena) << (load.errors.empty() ? "" : load.errors[0]);
        f.arena() = *load.arena;
        f.Open();
    }
    GameManager2& match() { return *static_cast<GameManager2*>(GameManagerT<Family2>::Instance); }
    content::PlatformArena& platforms() { return *match().GetComponent<content::PlatformArena>(); }
    engine::NavMesh& mesh() { return f.runtime().Get<engine::NavMesh>(); }
    engine::GameObject& bot(int slot) { return *match().bots.at(static_cast<size_t>(slot)); }
    engine::GameObject* Tile(int index) { return f.scene().Find("Tile" + std::to_string(index)); }
    // Nobody sprays and the player stops running, so nobody leaves the arena while a test
    // watches the arena itself.
    void Quiet() {
        for (const auto& bot : match().bots) {
            bot->GetComponent<BulletSpawner2>()->BotFiredEnd();
        }
        match().playerMOve->speed = 0.0f;
        match().playerShoot->PlayerFiredEnd();
    }
    // Runs `seconds` with the player kept at its start, whoever bumps into it.
    void HoldPlayerFor(float seconds) {
        for (float run = 0.0f; run < seconds - 1e-3f; run += 0.1f) {
            f.player().transform().SetPosition(f.arena().playerStart);
            f.Seconds(std::min(0.1f, seconds - run));
        }
    }
    // Into play with a quiet lobby.
    void StartQuietly() {
        f.Frames(2);
        f.Press("preMatchPlayButton");
        f.Frames(1);
        Quiet();
        f.Seconds(3.1f);
    }

    test::MatchFixture f{3, kCrossLevel, 5};
};

TEST(PlatformMatch, TheArenasMeshCarriesEveryFighterFromTheStart) {
    for (const int level : {4, 7, 10}) { // cross, ring, islands
        SCOPED_TRACE(level);
        PlatformFixture p(level);
        p.f.Frames(2);
        ASSERT_TRUE(p.mesh().built());
        glm::vec3 onMesh;
        for (const glm::vec3& spawn : p.f.arena().spawnPoints) {
            EXPECT_TRUE(p.mesh().SamplePosition(spawn, 1.0f, onMesh)) << spawn.x << ", " << spawn.z;
        }
        EXPECT_TRUE(p.mesh().SamplePosition(p.f.arena().playerStart, 1.0f, onMesh));
    }
}

TEST(PlatformMatch, TileTimersStartWhenPlayBeginsNotAtLoad) {
    PlatformFixture p;
    p.f.Frames(2);
    // The pre-match menu may stay open as long as the player likes: no tile counts meanwhile.
    p.f.Seconds(20.0f);
    EXPECT_FALSE(p.platforms().timersStarted());
    EXPECT_EQ(p.match().enemyPoints2.size(), p.f.arena().enemyPoints2.size());
    p.StartQuietly();
    ASSERT_TRUE(p.match().playing);
    p.f.Frames(1);
    EXPECT_TRUE(p.platforms().timersStarted());
    // The first tile's timer is 15 s: it warns 12 s into play.
    p.HoldPlayerFor(11.8f);
    EXPECT_EQ(p.match().enemyPoints2.size(), p.f.arena().enemyPoints2.size());
    p.HoldPlayerFor(0.4f);
    ASSERT_TRUE(p.match().playing);
    EXPECT_EQ(p.match().enemyPoints2.size(), p.f.arena().enemyPoints2.size() - 5);
    EXPECT_EQ(p.Tile(0)->layer(), 0);
}

TEST(PlatformMatch, BotsWalkTheirPathsWhilePlayingAndStopWithThePlayersFall) {
    PlatformFixture p;
    p.StartQuietly();
    p.f.Seconds(2.0f);
    ASSERT_TRUE(p.match().playing) << "dead " << p.match().dead << " count " << p.match().countBool
                                   << " left " << p.match().remainingBot << " player y "
                                   << p.f.player().transform().position().y << " z "
                                   << p.f.player().transform().position().z;
    auto* agent = p.bot(0).GetComponent<engine::NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->enabled());
    const auto* movement = p.bot(0).GetComponent<RandomMovement2>();
    ASSERT_NE(movement, nullptr);
    EXPECT_EQ(movement->ai.Get(), agent);
    float moved = 0.0f;
    for (int slot = 0; slot < 3; ++slot) {
        moved = std::max(moved, glm::distance(p.bot(slot).transform().position(),
                                              p.f.arena().spawnPoints[static_cast<size_t>(slot)]));
    }
    EXPECT_GT(moved, 2.0f) << "some bot walks off its spawn point";

    p.f.Drop(-1);
    p.f.Frames(2);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(p.bot(slot).GetComponent<engine::NavAgent>()->enabled());
    }
}

TEST(PlatformMatch, TheKillFreezeSwitchesTheAgentsAndAnimationsOffAndBackOn) {
    PlatformFixture p;
    p.StartQuietly();
    p.f.Seconds(1.0f);
    engine::PlayerPrefs::SetString("0", "player"); // the player hit bot 0 last
    p.bot(0).transform().SetPosition({60.0f, -5.0f, 60.0f});
    p.f.Frames(2);
    ASSERT_FALSE(p.match().playing) << "the freeze began";
    EXPECT_FALSE(p.bot(1).GetComponent<engine::NavAgent>()->enabled());
    const auto* model = p.bot(1).transform().GetChild(3).gameObject().GetComponent<engine::Animator>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->speed, 0.0f);
    p.f.Seconds(1.6f);
    EXPECT_TRUE(p.match().playing);
    EXPECT_TRUE(p.bot(1).GetComponent<engine::NavAgent>()->enabled());
    EXPECT_EQ(model->speed, 1.0f);
}

TEST(PlatformMatch, SetPointsLeavesFiveOfTwentyAfterThreeCallsAndEveryBotPatrolsThem) {
    PlatformFixture p;
    p.f.StartPlaying();
    p.f.Seconds(0.5f);
    GameManager2& match = p.match();
    match.enemyPoints2.resize(20);
    const std::vector<engine::Ref<engine::GameObject>> firstFive(match.enemyPoints2.begin(),
                                                                 match.enemyPoints2.begin() + 5);
    for (int call = 0; call < 3; ++call) {
        match.SetPoints(call);
    }
    EXPECT_EQ(match.enemyPoints2, firstFive);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(p.bot(slot).GetComponent<engine::Patrol>()->targets, firstFive);
        const auto& points = p.bot(slot).GetComponent<RandomMovement2>()->points;
        EXPECT_EQ(points.size(), p.f.arena().wanderPoints.size()) << "the list keeps its length";
        for (const auto& point : points) {
            EXPECT_FALSE(point) << "every wander point is out of play";
        }
    }
    match.SetPoints(3);
    match.SetPoints(4);
    EXPECT_TRUE(match.enemyPoints2.empty()) << "five or fewer leave nothing";
}

// After the first warning the bots' wander lists are empty: a resume and a missing target must cope.
TEST(PlatformMatch, AResumeAfterTheWanderPointsAreGoneKeepsEachBotsTarget) {
    PlatformFixture p;
    p.f.StartPlaying();
    p.f.Seconds(0.5f);
    std::vector<engine::GameObject*> targets;
    for (int slot = 0; slot < 3; ++slot) {
        targets.push_back(p.bot(slot).GetComponent<RandomMovement2>()->target.Get());
        ASSERT_NE(targets.back(), nullptr);
    }
    p.match().SetPoints(0);
    p.f.Press("gamePlayPauseButton");
    p.f.Frames(1);
    p.f.Press("pauseMenuContinueButton");
    p.f.Seconds(1.0f);
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        // Kept, or swapped for a fighter the bot has come to see; never lost with the points.
        const engine::GameObject* target = p.bot(slot).GetComponent<RandomMovement2>()->target.Get();
        ASSERT_NE(target, nullptr);
        if (target != targets[static_cast<size_t>(slot)]) {
            EXPECT_NE(target->GetComponent<engine::Rigidbody>(), nullptr) << target->name << " is no fighter";
        }
    }
}

} // namespace
