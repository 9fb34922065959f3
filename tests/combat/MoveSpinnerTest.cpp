// tests/combat/MoveSpinnerTest.cpp: the player's movement in a real arena: the crawl against a bot, the
// velocity cap, the band of heights and the speed pickups.
#include "combat/MoveSpinner.h"

#include "engine/math.h"
#include "engine/physics.h"
#include "engine/prefs.h"

#include "bots/RandomMovement.h"
#include "combat/BoosterGenerator.h"
#include "combat/BulletSpawner.h"
#include "combat/Shoot.h"
#include "match/GameManager.h"
#include "support/MatchFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::PlayerPrefs;
using test::MatchFixture;

constexpr glm::vec3 kCentre(0.0f, 3.0f, 0.0f);

struct QuietOptions {
    bool survive = false;
    bool speedChosen = false; // the speed booster picked in the pre-match menu
};

// A match in play with one bot, where nothing pushes the player but the test: no water flies and the
// bot's legs rest. The player stands at the centre of the arena.
struct QuietMatch {
    explicit QuietMatch(const QuietOptions& options = {}) {
        PlayerPrefs::SetInt("mode1Selected", options.survive ? 0 : 1);
        PlayerPrefs::SetInt("mode2Selected", options.survive ? 1 : 0);
        f.Open();
        f.Frames(2);
        if (options.speedChosen) {
            f.Press("preMatchSpeedButton");
        }
        f.StartPlaying();
        EXPECT_TRUE(f.match().playing);
        f.player().GetComponent<Shoot>()->PlayerFiredEnd();
        f.bot(0).GetComponent<BulletSpawner>()->BotFiredEnd();
        f.bot(0).GetComponent<RandomMovement>()->SetEnabled(false);
        f.Seconds(0.5f); // the water already in flight runs out
        Place(f.player(), kCentre);
        Place(f.bot(0), {12.0f, 3.0f, 0.0f});
        f.Frames(2);
    }
    static void Place(engine::GameObject& fighter, const glm::vec3& position) {
        fighter.transform().SetPosition(position);
        fighter.GetComponent<engine::Rigidbody>()->SetVelocity(glm::vec3(0.0f));
    }
    // One frame as long as a physics step, so exactly one step runs.
    void OneStep() { f.t.Frames(1, engine::Time::kFixedDeltaTime); }
    MoveSpinner& movement() { return *f.player().GetComponent<MoveSpinner>(); }
    engine::Rigidbody& body() { return *f.player().GetComponent<engine::Rigidbody>(); }
    float now() const { return f.t.runtime.time.time(); }

    MatchFixture f{1};
};

TEST(MoveSpinnerCrawl, CrawlsWhilePressedAgainstABotAndRunsAgainOnceApart) {
    struct Case {
        const char* mode;
        bool survive;
        float speedUp; // of the arena's player speed
    };
    for (const Case c : {Case{"classic", false, 1.0f}, Case{"survive", true, 1.25f}}) {
        SCOPED_TRACE(c.mode);
        QuietMatch m({.survive = c.survive});
        MoveSpinner& movement = m.movement();
        const float fullSpeed = m.f.arena().tuning.playerSpeed * c.speedUp;
        ASSERT_FLOAT_EQ(movement.speed, fullSpeed);
        glm::vec3 ahead = m.f.player().transform().forward();
        ahead.y = 0.0f;
        ahead = engine::Normalized(ahead);
        // The capsules (radius 1.5 at scale 3) overlap a little.
        QuietMatch::Place(m.f.bot(0), kCentre + ahead * 2.9f);
        m.f.Frames(6);
        EXPECT_FLOAT_EQ(movement.speed, 0.1f);
        const glm::vec3 pressed = m.f.player().transform().position();
        m.f.Seconds(1.0f);
        EXPECT_FLOAT_EQ(movement.speed, 0.1f) << "still pressed against it";
        EXPECT_LT(glm::dot(m.f.player().transform().position() - pressed, ahead), 0.5f);

        QuietMatch::Place(m.f.bot(0), {-12.0f, 3.0f, -12.0f});
        m.f.Frames(6);
        EXPECT_FLOAT_EQ(movement.speed, fullSpeed) << "the mode's full speed again once apart";
    }
}

TEST(MoveSpinnerCap, AVelocityAboveTheCapIsCutToItAtTheNextStepKeepingItsDirection) {
    struct Case {
        const char* name;
        glm::vec3 pushed;
        bool capped;
    };
    for (const Case c :
         {Case{"sideways", {60.0f, 0.0f, 0.0f}, true}, Case{"up and back", {0.0f, 45.0f, -30.0f}, true},
          Case{"under the cap", {12.0f, 0.0f, 0.0f}, false}}) {
        SCOPED_TRACE(c.name);
        QuietMatch m;
        const float cap = m.movement().maxSpeed;
        // In the air, so no floor rubs the speed off (a step there first: the floor's drag holds for a step
        // after the body last stood on it).
        QuietMatch::Place(m.f.player(), {0.0f, 8.0f, 0.0f});
        m.OneStep();
        m.body().SetVelocity(c.pushed);
        m.OneStep();
        const glm::vec3 velocity = m.body().velocity();
        const float expected = c.capped ? cap : glm::length(c.pushed);
        // One step of drag and gravity on top.
        EXPECT_NEAR(glm::length(velocity), expected, 0.05f * expected);
        EXPECT_GT(glm::dot(engine::Normalized(velocity), engine::Normalized(c.pushed)), 0.99f);
    }
}

TEST(MoveSpinnerHeight, KeepsThePlayerBetweenMinusFiveAndFifteen) {
    struct Case {
        float placed;
        float kept;
    };
    for (const Case c : {Case{40.0f, 15.0f}, Case{15.5f, 15.0f}, Case{-30.0f, -5.0f}, Case{10.0f, 10.0f}}) {
        SCOPED_TRACE(c.placed);
        QuietMatch m;
        // Beside the arena, where only the clamp holds it.
        QuietMatch::Place(m.f.player(), {100.0f, c.placed, 0.0f});
        m.OneStep();
        // One step of gravity from rest moves it a few millimetres.
        EXPECT_NEAR(m.f.player().transform().position().y, c.kept, 0.02f);
    }
}

TEST(MoveSpinnerHeight, AGiantStandsOnTheFloorAndFallsOffItsEdge) {
    QuietMatch m;
    engine::GameObject& player = m.f.player();
    player.transform().SetLocalScale(glm::vec3(18.0f));
    // Standing, a giant's middle is higher than a fresh fighter's band reaches.
    QuietMatch::Place(player, {0.0f, 18.0f, 0.0f});
    m.f.Seconds(1.0f);
    EXPECT_GT(player.transform().position().y, 15.5f) << "pressed into the floor";
    EXPECT_LT(player.transform().position().y, 18.5f);
    // Its band still ends low enough for a fall to count.
    QuietMatch::Place(player, {200.0f, -30.0f, 0.0f});
    m.OneStep();
    EXPECT_NEAR(player.transform().position().y, -5.0f, 0.02f);
}

// A speed pickup, made from the arena's own template, dropped where the player stands.
engine::GameObject& DropSpeedPickupOnPlayer(MatchFixture& f) {
    auto& generator = *f.scene().FindWithTag("boosterGenerator")->GetComponent<BoosterGenerator>();
    engine::GameObject& pickup = f.scene().Instantiate(*generator.speedBoosterPrefab);
    pickup.transform().SetPosition(f.player().transform().position());
    return pickup;
}

// Frames until `pickup` has been taken (at most half a second); the time it went.
float TakeUp(QuietMatch& m, engine::GameObject& dropped) {
    const engine::Ref<engine::GameObject> pickup = &dropped;
    for (int i = 0; i < 30 && pickup; ++i) {
        m.f.Frames(1);
    }
    EXPECT_FALSE(pickup) << "the player takes the pickup it stands in";
    return m.now();
}

TEST(MoveSpinnerPickup, ASpeedPickupRunsThePlayer1Point7TimesAsFast) {
    QuietMatch m;
    MoveSpinner& movement = m.movement();
    PlayerPrefs::SetInt("speedBoosterCount", 2);
    TakeUp(m, DropSpeedPickupOnPlayer(m.f));
    EXPECT_FLOAT_EQ(movement.boosterMultiplier, 1.7f);
    EXPECT_TRUE(movement.speedBoosterBool);
    EXPECT_TRUE(movement.speedUpBoosterObject->activeSelf()) << "the speed ring shows";
    EXPECT_EQ(PlayerPrefs::GetInt("speedBoosterCount"), 1);
    const glm::vec3 from = m.f.player().transform().position();
    m.f.Seconds(0.5f);
    const glm::vec3 to = m.f.player().transform().position();
    EXPECT_NEAR(glm::distance(glm::vec2(from.x, from.z), glm::vec2(to.x, to.z)), movement.speed * 1.7f * 0.5f,
                0.05f * movement.speed);
}

TEST(MoveSpinnerPickup, TheBoostLastsSevenSecondsFromTheLatestPickup) {
    struct Case {
        const char* name;
        float secondPickupAfter; // seconds after the first; 0 for none
    };
    for (const Case c :
         {Case{"one pickup", 0.0f}, Case{"a second one 4 s in", 4.0f}, Case{"a second one 6.5 s in", 6.5f}}) {
        SCOPED_TRACE(c.name);
        QuietMatch m;
        MoveSpinner& movement = m.movement();
        movement.speed = 0.0f; // held at the centre, so it stays in the arena for the whole run
        float latest = TakeUp(m, DropSpeedPickupOnPlayer(m.f));
        if (c.secondPickupAfter > 0.0f) {
            m.f.Seconds(c.secondPickupAfter - (m.now() - latest));
            latest = TakeUp(m, DropSpeedPickupOnPlayer(m.f));
        }
        m.f.Seconds(7.0f - (m.now() - latest) - 0.1f);
        EXPECT_FLOAT_EQ(movement.boosterMultiplier, 1.7f) << "still on just before 7 s";
        EXPECT_TRUE(movement.speedBoosterBool);
        m.f.Seconds(0.2f);
        EXPECT_FLOAT_EQ(movement.boosterMultiplier, 1.0f) << "off just after";
        EXPECT_FALSE(movement.speedBoosterBool);
        EXPECT_FALSE(movement.speedUpBoosterObject->activeSelf());
    }
}

TEST(MoveSpinnerPickup, AWholeMatchSpeedBoosterLeavesSpeedPickupsToTheBots) {
    QuietMatch m({.speedChosen = true});
    MoveSpinner& movement = m.movement();
    ASSERT_EQ(PlayerPrefs::GetInt("speedBoosterSelected"), 1);
    ASSERT_FLOAT_EQ(movement.boosterMultiplier, 1.7f);
    movement.speed = 0.0f; // held at the centre, so it stays in the arena for the whole run
    PlayerPrefs::SetInt("speedBoosterCount", 2);
    const engine::Ref<engine::GameObject> pickup = &DropSpeedPickupOnPlayer(m.f);
    m.f.Seconds(8.0f);
    EXPECT_TRUE(pickup) << "left in the arena";
    EXPECT_EQ(PlayerPrefs::GetInt("speedBoosterCount"), 2);
    EXPECT_FALSE(movement.speedBoosterBool);
    EXPECT_FLOAT_EQ(movement.boosterMultiplier, 1.7f) << "the chosen booster runs on past 7 s";
}

} // namespace
