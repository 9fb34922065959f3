// tests/content/WaterReachTest.cpp: in a real arena, a stream reaches as far as its gun's range promises,
// fresh and with the range pickup, for the player and for a bot; and fighters pressed together spray each
// other apart instead of locking.
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"

#include "bots/RandomMovement.h"
#include "combat/BulletSpawner.h"
#include "combat/Shoot.h"
#include "match/GameManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using test::MatchFixture;

// Nothing but the two fighters under test moves or sprays: every other bot is parked far below, silent.
void Park(MatchFixture& f, int keepSlot) {
    for (int slot = 0; slot < f.arena().botCount(); ++slot) {
        engine::GameObject& bot = f.bot(slot);
        bot.GetComponent<RandomMovement>()->SetEnabled(slot == keepSlot);
        if (slot != keepSlot) {
            bot.GetComponent<BulletSpawner>()->BotFiredEnd();
        }
    }
}

// Holds a fighter where it is put, floating, so a target far beyond the floor neither falls nor counts as
// knocked out.
void Hold(engine::GameObject& fighter, const glm::vec3& position, float yawDegrees) {
    fighter.transform().SetPositionAndRotation(position, engine::Euler(0.0f, yawDegrees, 0.0f));
    auto* body = fighter.GetComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity(glm::vec3(0.0f));
}

struct ReachCase {
    const char* name;
    bool botShoots; // else the player shoots at a bot
    bool pickup;
    float distance; // from the shooter's centre, along the stream
    bool hit;
};

// The shooter stands still facing +z with its gun spraying as in play; the target floats on the stream's
// line at the given distance. Hit means the target's credit key names the shooter within the drops' life.
bool StreamReaches(const ReachCase& c) {
    MatchFixture f{2};
    f.Open();
    f.StartPlaying();
    Park(f, -1);
    engine::GameObject& player = f.player();
    engine::GameObject& bot = f.bot(0);
    engine::GameObject& shooter = c.botShoots ? bot : player;
    engine::GameObject& target = c.botShoots ? player : bot;
    auto& playerGun = *player.GetComponent<Shoot>();
    auto& botGun = *bot.GetComponent<BulletSpawner>();
    playerGun.PlayerFiredEnd();
    if (c.botShoots) {
        // The pickup's promise: 1.7 times the base range.
        botGun.ResetForReplay(botGun.BulletForceBot0, c.pickup ? 24.0f * 1.7f : 24.0f);
    } else if (c.pickup) {
        playerGun.boosterMultiplier = 1.7f;
    }
    const glm::vec3 from(0.0f, 3.0f, -18.0f);
    // The stream leaves right of and above the centre and flies straight ahead.
    const float scale = shooter.transform().localScale().x;
    const glm::vec3 side = glm::vec3(1.0f, 0.0f, 0.0f) * (0.4f * 1.6f * scale);
    const glm::vec3 at = from + side + glm::vec3(0.0f, 0.0f, c.distance);
    // Every drop from before the move has run out its life before the target counts hits.
    for (int frame = 0; frame < 60 * 4; ++frame) {
        Hold(shooter, from, 0.0f);
        Hold(target, at, 180.0f);
        f.Frames(1);
    }
    if (c.botShoots) {
        botGun.FireTrigger1();
        botGun.FireTrigger2();
    } else {
        playerGun.PlayerFire();
    }
    const std::string creditKey = c.botShoots ? "player" : "0";
    const std::string shooterName = c.botShoots ? "0" : "player";
    engine::PlayerPrefs::SetString(creditKey, "");
    for (int frame = 0; frame < 60 * 3; ++frame) {
        Hold(shooter, from, 0.0f);
        Hold(target, at, 180.0f);
        f.Frames(1);
        if (engine::PlayerPrefs::GetString(creditKey, "") == shooterName) {
            return true;
        }
    }
    return false;
}

TEST(WaterReach, AStreamHitsATargetOnItsLineAsFarAsItsRange) {
    // Ranges from the shooter's centre at scale 3: 24 + 0.5 x 3 = 25.5 fresh, 24 x 1.7 + 1.5 = 42.3 with
    // the pickup. The target's body reaches 2.4 toward the shooter, so a centre just past the range plus
    // that is out of reach.
    const ReachCase cases[] = {
        {"player, fresh, close", false, false, 8.0f, true},
        {"player, fresh, at its range", false, false, 25.0f, true},
        {"player, fresh, past its range", false, false, 29.0f, false},
        {"player, pickup, at the fresh range", false, true, 25.0f, true},
        {"player, pickup, at its range", false, true, 41.5f, true},
        {"player, pickup, past its range", false, true, 46.0f, false},
        {"bot, fresh, close", true, false, 8.0f, true},
        {"bot, fresh, at its range", true, false, 25.0f, true},
        {"bot, fresh, past its range", true, false, 29.0f, false},
        {"bot, pickup, at its range", true, true, 41.5f, true},
        {"bot, pickup, past its range", true, true, 46.0f, false},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StreamReaches(c), c.hit);
    }
}

// Two fighters pressed together, face to face, as the contact rule leaves them; the bot steers as in play
// and the player's stick is released (it runs straight ahead).
struct ContactRun {
    // The fastest each body was pushed back. A fighter walks on while it is pushed (its steps are written,
    // the push is its body's velocity), so one bot's shove on the player shows here, not in where it stood.
    float playerPushed = 0.0f;
    float botPushed = 0.0f;
    float widestGap = 0.0f;
};

ContactRun PressTogether(float seconds) {
    MatchFixture f{2};
    f.Open();
    f.StartPlaying();
    Park(f, 0);
    engine::GameObject& player = f.player();
    engine::GameObject& bot = f.bot(0);
    // Touching: the two bodies' surfaces meet midway.
    const float radius = player.GetComponent<engine::CapsuleCollider>()->radius() * 3.0f;
    const glm::vec3 playerAt(0.0f, 3.0f, -radius);
    const glm::vec3 botAt(0.0f, 3.0f, radius);
    player.transform().SetPositionAndRotation(playerAt, engine::Euler(0.0f, 0.0f, 0.0f));
    bot.transform().SetPositionAndRotation(botAt, engine::Euler(0.0f, 180.0f, 0.0f));
    ContactRun run;
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0f); ++frame) {
        f.Frames(1);
        const glm::vec3 p = player.transform().position();
        const glm::vec3 b = bot.transform().position();
        run.playerPushed =
            std::max(run.playerPushed, -player.GetComponent<engine::Rigidbody>()->velocity().z);
        run.botPushed = std::max(run.botPushed, bot.GetComponent<engine::Rigidbody>()->velocity().z);
        run.widestGap =
            std::max(run.widestGap, glm::distance(glm::vec2(p.x, p.z), glm::vec2(b.x, b.z)) - 2.0f * radius);
    }
    return run;
}

TEST(WaterContact, FightersPressedTogetherSprayEachOtherApart) {
    const ContactRun run = PressTogether(2.0f);
    EXPECT_GT(run.playerPushed, 1.0f) << "the bot's water pushes the player back";
    EXPECT_GT(run.botPushed, 1.0f) << "the player's water pushes the bot back";
    EXPECT_GT(run.widestGap, 2.0f) << "they come apart instead of locking";
}

} // namespace
