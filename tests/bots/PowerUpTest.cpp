// tests/bots/PowerUpTest.cpp: a bot's growth from its starting kills and from credited knock-outs.
#include "bots/PowerUp.h"

#include "engine/log.h"

#include "support/BotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test::BotArena;

// Strengthens bots in two ways, by kills they start with and by callPowerUp during the match, and
// compares each stat with its base plus a share per kill. The arena's first frames apply the
// starting kills, so they run before anything is checked or scored. Strength changes at once in
// both cases; size does so only for starting kills, and after a score it moves frame by frame
// towards the botTargetScale entry of the bot's slot.
constexpr float kH = BotArena::kStandHeight;

// Bots whose template speed (12) differs from the controller's base (10), so each rule shows its base.
struct GrowthArena {
    // The starting kills go to slot 0 alone; slot 1 begins without any.
    explicit GrowthArena(int startingKills = 0) {
        arena.AddFloor(glm::vec3(0.0f), glm::vec2(60.0f, 60.0f));
        arena.AddPlayer(glm::vec3(0.0f, kH, -25.0f));
        arena.AddBot(glm::vec3(-10.0f, kH, 0.0f), startingKills);
        arena.AddBot(glm::vec3(10.0f, kH, 0.0f));
        for (int slot = 0; slot < 2; ++slot) {
            // Set before the first frame, so that starting kills are already taken off 12.
            arena.Movement(slot).speed = 12.0f;
        }
    }
    BotArena arena;
};

// lossyScale includes the scale of the parents, so the same 2.4 is expected whether the bot stands
// at 3 or has grown to 4.5. A failed ASSERT leaves only this helper, not the calling test.
void ExpectVisualsAtWorldSize(BotArena& arena, int slot) {
    for (engine::GameObject* visual :
         {arena.Movement(slot).speedUpBoosterObject.Get(), arena.Gun(slot).waterRangeObject.Get()}) {
        ASSERT_NE(visual, nullptr);
        const glm::vec3 world = visual->transform().lossyScale();
        EXPECT_NEAR(world.x, 2.4f, 1e-4f);
        EXPECT_NEAR(world.y, 2.4f, 1e-4f);
        EXPECT_NEAR(world.z, 2.4f, 1e-4f);
    }
}

TEST(PowerUp, StartingKillsRaiseEveryStatAtOnce) {
    struct Case {
        int kills;
        float speed;
        bool firstKill;
    };
    // 1 kill: a tenth of the base off the bot's own speed; 3 kills: 0.8 of the base.
    for (const Case c : {Case{0, 12.0f, false}, Case{1, 11.0f, true}, Case{3, 8.0f, true}}) {
        SCOPED_TRACE(c.kills);
        std::vector<std::string> log;
        // Registered before the arena is built, so lines logged during its set-up are caught too.
        const int listener = engine::Log::AddListener([&](std::string_view line) { log.emplace_back(line); });
        GrowthArena growth(c.kills);
        BotArena& arena = growth.arena;
        arena.Frames(2);
        engine::Log::RemoveListener(listener);

        // Each kill adds a fixed amount: 3 kills give a force of 2300, a range of 30, a view
        // radius of 21, a mass of 2.9 and a height of 4.5. Speed does not follow this pattern, so
        // the table lists it.
        const float n = static_cast<float>(c.kills);
        EXPECT_FLOAT_EQ(arena.Gun(0).BulletForceBot0, 800.0f + 500.0f * n);
        EXPECT_FLOAT_EQ(arena.Gun(0).BulletDestroyDistance, 24.0f + 2.0f * n);
        EXPECT_FLOAT_EQ(arena.Gun(0).sideForceForBullet, 300.0f) << "side force grows with scored kills only";
        EXPECT_FLOAT_EQ(arena.Sight(0).viewRadius, 15.0f + 2.0f * n);
        EXPECT_FLOAT_EQ(arena.Body(arena.Bot(0)).mass(), 2.0f + 0.3f * n);
        EXPECT_FLOAT_EQ(arena.Bot(0).transform().localScale().y, 3.0f + 0.5f * n);
        EXPECT_FLOAT_EQ(arena.Movement(0).speed, c.speed);
        EXPECT_EQ(arena.Growth(0).firstKillBool, c.firstKill);
        EXPECT_NE(std::find(log.begin(), log.end(), "initialKill : " + std::to_string(c.kills)), log.end());
        ExpectVisualsAtWorldSize(arena, 0);
    }
}

TEST(PowerUp, CreditedKnockOutStrengthensAtOnceAndGrowsFramePerFrame) {
    GrowthArena growth;
    BotArena& arena = growth.arena;
    arena.Frames(2);
    MatchStateT<Family0>& match = arena.Match();
    // As the controller books a knock-out of a fighter that had 2 kills: worth 3.
    match.botTargetScale[0] =
        arena.Bot(0).transform().localScale() + glm::vec3(match.SizeIncreaseRate * 3.0f);
    arena.Growth(0).callPowerUp(3);

    const BulletSpawner& gun = arena.Gun(0);
    EXPECT_EQ(gun.killCount, 3);
    EXPECT_EQ(gun.NamePanelHeight, 13);
    EXPECT_FLOAT_EQ(gun.BulletForceBot0, 800.0f + 1500.0f);
    EXPECT_FLOAT_EQ(gun.BulletDestroyDistance, 24.0f + 6.0f);
    // A scored kill is worth 40 of side force, which starting kills do not give.
    EXPECT_FLOAT_EQ(gun.sideForceForBullet, 300.0f + 120.0f);
    EXPECT_FLOAT_EQ(arena.Sight(0).viewRadius, 15.0f + 6.0f);
    EXPECT_FLOAT_EQ(arena.Body(arena.Bot(0)).mass(), 2.0f + 0.9f);
    EXPECT_FLOAT_EQ(arena.Movement(0).speed, 8.0f) << "a first score worth 3 sets 0.8 of the base";
    EXPECT_FLOAT_EQ(arena.Bot(0).transform().localScale().y, 3.0f) << "the size comes frame by frame";

    arena.Frames(10);
    // Ten frames add 0.5, so a frame adds 0.05 and the whole 1.5 takes about 30. The 40 frames run
    // in all are enough, and rounding may cost one extra step, hence the upper bound of 0.05 above
    // the target.
    EXPECT_NEAR(arena.Bot(0).transform().localScale().x, 3.5f, 1e-4f);
    arena.Frames(30);
    const float grown = arena.Bot(0).transform().localScale().y;
    EXPECT_GE(grown, 4.5f - 1e-4f);
    EXPECT_LT(grown, 4.5f + 0.05f);
    arena.Frames(10);
    EXPECT_FLOAT_EQ(arena.Bot(0).transform().localScale().y, grown) << "stops at the target's height";
    ExpectVisualsAtWorldSize(arena, 0);

    arena.Growth(0).callPowerUp(1);
    EXPECT_EQ(gun.killCount, 4);
    // 8 less a twentieth of 10 is 7.5; the first-kill rule would have taken a tenth and given 7.
    EXPECT_FLOAT_EQ(arena.Movement(0).speed, 7.5f) << "every later score takes a twentieth of the base";

    // Without a target size (never set for this slot) a score strengthens but does not grow.
    arena.Growth(1).callPowerUp(1);
    arena.Frames(10);
    EXPECT_FLOAT_EQ(arena.Bot(1).transform().localScale().y, 3.0f);
    // This is the slot's first score and worth 1, so it takes a tenth of the base: 12 less 1.
    EXPECT_FLOAT_EQ(arena.Movement(1).speed, 11.0f);
}

} // namespace
