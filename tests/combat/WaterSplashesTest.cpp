// tests/combat/WaterSplashesTest.cpp: the spray where water lands, in a real arena: a burst where a drop
// hits a fighter, one big splash where a fighter off the arena meets the sea, and none of it changing play.
#include "combat/WaterSplashes.h"

#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"

#include "content/ArenaData.h"
#include "match/GameManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using test::MatchFixture;

engine::ParticleSystem& Burst(MatchFixture& f, const std::string& name) {
    engine::GameObject* object = f.scene().Find(name);
    EXPECT_NE(object, nullptr) << name;
    return *object->GetComponent<engine::ParticleSystem>();
}

engine::GameObject& Fighter(MatchFixture& f, int slot) {
    return slot < 0 ? f.player() : f.bot(slot);
}

TEST(WaterSplashes, AFighterOffTheArenaSplashesOnceWhereItMeetsTheSea) {
    struct Case {
        const char* name;
        int slot; // -1 the player
    };
    for (const Case c : {Case{"a bot", 0}, Case{"the player", -1}}) {
        SCOPED_TRACE(c.name);
        MatchFixture f;
        f.Open();
        f.StartPlaying();
        engine::ParticleSystem& sea = Burst(f, "SeaSplash");
        ASSERT_EQ(sea.particleCount(), 0);
        // Over the sea past the floor's edge (radius 20), falling from above the floor.
        const glm::vec3 over(27.0f, 1.0f, 4.0f);
        engine::GameObject& fighter = Fighter(f, c.slot);
        fighter.transform().SetPosition(over);
        int splashed = 0;
        int before = 0;
        // Until a little after the fighter is out (later falls of other fighters are theirs).
        for (int frame = 0, out = 0; frame < 240 && out < 20; ++frame) {
            f.Frames(1);
            out += fighter.activeSelf() ? 0 : 1;
            const int now = sea.particleCount();
            if (splashed == 0 && now > 0) {
                splashed = now;
                const glm::vec3 at = fighter.transform().position();
                EXPECT_TRUE(!fighter.activeSelf() || at.y <= content::kSeaLevel)
                    << "no splash before it is in the sea, frame " << frame << ", height " << at.y;
                for (const engine::ParticleSystem::Particle& p : sea.particles()) {
                    // Thrown from the sea's surface under the fighter, and not yet on their way.
                    EXPECT_GE(p.position.y, content::kSeaLevel - 0.01f);
                    EXPECT_LT(p.position.y, content::kSeaLevel + 1.5f);
                    EXPECT_LT(glm::distance(glm::vec2(p.position.x, p.position.z), glm::vec2(at.x, at.z)),
                              4.0f);
                }
            } else if (splashed > 0) {
                EXPECT_LE(now, before) << "one splash per fall, frame " << frame;
            }
            before = now;
        }
        ASSERT_FALSE(fighter.activeSelf()) << "the fall is booked and the fighter taken out";
        EXPECT_GT(splashed, 40);
        EXPECT_EQ(f.scene().Find("WaterSplashes")->GetComponent<WaterSplashes>()->following(), 0);
    }
}

TEST(WaterSplashes, ADropThatHitsAFighterBurstsWhereItHit) {
    MatchFixture f;
    f.Open();
    f.StartPlaying();
    engine::ParticleSystem& hits = Burst(f, "HitSplash");
    // The bots come for the player and spray it; the credit key tells the frame of the first hit.
    int frames = 0;
    while (engine::PlayerPrefs::GetString("player").empty() && frames < 60 * 8) {
        f.Frames(1);
        ++frames;
    }
    ASSERT_FALSE(engine::PlayerPrefs::GetString("player").empty())
        << "no bot's water ever reached the player";
    ASSERT_GT(hits.particleCount(), 0);
    const glm::vec3 player = f.player().transform().position();
    const float reach = 2.0f * f.player().transform().localScale().x;
    int nearThePlayer = 0;
    for (const engine::ParticleSystem::Particle& p : hits.particles()) {
        nearThePlayer += glm::distance(p.position, player) < reach ? 1 : 0;
    }
    EXPECT_GT(nearThePlayer, 0);
}

// Everything the match and the fighters are made of, bit for bit.
struct Snapshot {
    std::vector<uint32_t> bits;
    std::vector<std::string> credits;
    int splashParticles = 0;
};

Snapshot Play(bool withSplashes) {
    MatchFixture f(3, 1, 7);
    f.Open();
    if (!withSplashes) {
        f.scene().DestroyImmediate(*f.scene().Find("WaterSplashes"));
    }
    f.StartPlaying();
    // Taken while the player is in the arena: a fallen player is out of the tag search.
    engine::GameObject* player = &f.player();
    Snapshot snapshot;
    engine::GameObject* splashes = f.scene().Find("HitSplash");
    for (int frame = 0; frame < 60 * 6; ++frame) {
        f.Frames(1);
        if (splashes) {
            snapshot.splashParticles += splashes->GetComponent<engine::ParticleSystem>()->particleCount();
        }
    }
    const auto add = [&snapshot](const glm::vec3& v) {
        for (int i = 0; i < 3; ++i) {
            snapshot.bits.push_back(std::bit_cast<uint32_t>(v[i]));
        }
    };
    std::vector<engine::GameObject*> fighters{player};
    for (const auto& bot : f.match().bots) {
        fighters.push_back(bot.Get());
    }
    for (size_t i = 0; i < fighters.size(); ++i) {
        snapshot.bits.push_back(fighters[i] ? 1u : 0u);
        if (fighters[i]) {
            add(fighters[i]->transform().position());
            add(fighters[i]->GetComponent<engine::Rigidbody>()->velocity());
        }
        snapshot.credits.push_back(engine::PlayerPrefs::GetString(i == 0 ? "player" : std::to_string(i - 1)));
    }
    snapshot.bits.push_back(static_cast<uint32_t>(f.runtime().random.Range(0, 1 << 30)));
    return snapshot;
}

TEST(WaterSplashes, LeaveThePlayAsItWouldBeWithoutThem) {
    const Snapshot with = Play(true);
    const Snapshot without = Play(false);
    ASSERT_GT(with.splashParticles, 0) << "the match had splashes to compare";
    EXPECT_EQ(with.bits, without.bits) << "fighters' poses, velocities and the game's random stream";
    EXPECT_EQ(with.credits, without.credits);
}

} // namespace
