// tests/combat/DestroyPlatformTest.cpp: a tile's warning, sinking and removal on its timer, only while the
// fight runs, and the pickups it takes with it.
#include "combat/DestroyPlatform.h"

#include "engine/animation.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/prefs.h"

#include "combat/RotateSpinner.h"
#include "game/PlatformMatch.h"
#include "game/SavedProgress.h"
#include "support/NavFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kVolumeLayer = 13;
constexpr int kPickupLayer = 14;

// Stands in for the running match by registering itself as the shared instance, so only one may
// exist at a time. Tests declare it after the fixture, which means it unregisters before the
// fixture is torn down.
class FakeMatch final : public PlatformMatch {
public:
    FakeMatch() { Instance = this; }
    ~FakeMatch() override { Instance = nullptr; }
    bool IsPlaying() const override { return playing; }
    // One entry per warning, so the length of the list is the number of warnings given.
    void SetPoints(int destroyIndex) override { calls.push_back(destroyIndex); }

    bool playing = true;
    std::vector<int> calls;
};

// The two raw pointers are usable only while the object reference is set; check it before
// following them.
struct Tile {
    engine::Ref<engine::GameObject> object; // empty once the tile is removed
    DestroyPlatform* platform;
    engine::Animator* animator;
};

// A tile standing on the walkable layer with its volume child, as the arenas build it.
Tile MakeTile(test::NavFixture& f, int destroyTime, int index = 4) {
    engine::GameObject& tile = f.Platform(0.0f, 0.0f, 10.0f, 10.0f);
    auto& animator = tile.AddComponent<engine::Animator>();
    animator.AddState("Idle", engine::motions::Still());
    animator.AddState("Warning", engine::motions::Still());
    // Only the trigger leads to the warning state, so being in that state proves the tile fired
    // it.
    animator.AddTransition("", "changeColorTrigger", "Warning");
    auto& platform = tile.AddComponent<DestroyPlatform>();
    platform.destroyTime = destroyTime;
    platform.destroyIndex = index;
    engine::GameObject& volume = f.scene().CreateObject("Volume", &tile.transform());
    volume.SetLayer(kVolumeLayer);
    volume.transform().SetLocalPosition({0.0f, 2.5f, 0.0f});
    // The pickups dropped below have a collider but no body, so this is the only body in the pair.
    volume.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    auto& box = volume.AddComponent<engine::BoxCollider>();
    // Centred 2.5 up and 4 high, the box spans 0.5 to 4.5 above the tile's origin in the tile's
    // own units.
    box.SetSize({10.0f, 4.0f, 10.0f});
    box.SetIsTrigger(true);
    volume.AddComponent<PlatformVolume>();
    return {engine::Ref<engine::GameObject>(&tile), &platform, &animator};
}

struct Timeline {
    int warnings;
    bool warned;
    bool falling;
    bool present;
};

// The tile at one moment after its timer started.
Timeline At(const Tile& tile, const FakeMatch& match) {
    // A removed tile counts as warned and falling, because its animator and platform can no longer
    // be asked.
    if (!tile.object) {
        return {static_cast<int>(match.calls.size()), true, true, false};
    }
    return {static_cast<int>(match.calls.size()), tile.animator->IsInState("Warning"),
            tile.platform->falling(), true};
}

// With a timer of 15 the warning comes 3 s early, at 12 s, sinking starts at 15 s and removal
// follows 5 s later, at 20 s. The moments sit just before and just after each of these.
TEST(DestroyPlatform, WarnsSinksAndGoesOnItsTimer) {
    test::NavFixture f;
    FakeMatch match;
    const Tile tile = MakeTile(f, 15);
    // The mesh is built with the tile in it, so that the later lookup can show the tile was taken
    // out.
    ASSERT_TRUE(f.Build().ok());
    f.t.Frames(1);
    tile.platform->StartTime();
    const float startY = tile.object->transform().position().y;

    struct Moment {
        float seconds;
        Timeline expected;
    };
    const Moment moments[] = {
        {11.9f, {0, false, false, true}},                                  // nothing yet
        {12.1f, {1, true, false, true}},                                   // the warning
        {14.9f, {1, true, false, true}},                                   // still standing
        {15.2f, {1, true, true, true}},                                    // sinking
        {19.9f, {1, true, true, true}},   {20.1f, {1, true, true, false}}, // gone
    };
    float elapsed = 0.0f;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.seconds);
        // Each run covers only the gap since the previous moment, 0.2 s from 11.9 to 12.1, so the
        // moments must stay in ascending order.
        f.t.RunFor(m.seconds - elapsed);
        elapsed = m.seconds;
        const Timeline now = At(tile, match);
        EXPECT_EQ(now.warnings, m.expected.warnings);
        EXPECT_EQ(now.warned, m.expected.warned);
        EXPECT_EQ(now.falling, m.expected.falling);
        EXPECT_EQ(now.present, m.expected.present);
        // The exact comparison holds because both sides come from the same float literal.
        if (m.seconds == 12.1f) {
            EXPECT_EQ(match.calls.at(0), 4) << "the tile names itself";
            EXPECT_EQ(tile.object->layer(), 0) << "off the walkable layer";
            EXPECT_TRUE(tile.platform->destroysBoosters());
            glm::vec3 onMesh;
            EXPECT_FALSE(f.mesh().SamplePosition({0.0f, 0.0f, 0.0f}, 1.0f, onMesh)) << "the mesh was rebuilt";
        }
        if (m.seconds == 19.9f) {
            // From 15 s to 19.9 s is 4.9 s, and at 2 units a second that makes 9.8 units. The
            // tolerance of 0.15 allows for 0.075 s of sinking, a few frames.
            EXPECT_NEAR(startY - tile.object->transform().position().y, 9.8f, 0.15f)
                << "2 units a second from 15 s on";
        }
    }
}

TEST(DestroyPlatform, AThreeSecondTimerWarnsAtOnce) {
    test::NavFixture f;
    FakeMatch match;
    // The warning is due 3 s before the timer ends, so a timer of 3 leaves no wait at all.
    const Tile tile = MakeTile(f, 3);
    f.t.Frames(1);
    tile.platform->StartTime();
    f.t.Frames(1);
    EXPECT_EQ(match.calls.size(), 1u);
    f.t.Frames(1); // the animator takes the trigger in its next update
    EXPECT_TRUE(tile.animator->IsInState("Warning"));
}

// The steps fall due at 12, 15 and 20 s. A freeze swallows the step that falls inside it, and the
// steps after that one never come; sinking already under way resumes when play does.
TEST(DestroyPlatform, AStepDueOutsidePlayIsLostButTheSinkingOnlyPauses) {
    struct Case {
        const char* name;
        float stopAt;   // seconds after the timer starts when the fight stops
        float resumeAt; // and runs again
        bool warned;
        bool sankAtAll;
        bool removed;
    };
    const Case cases[] = {
        // The warning falls into the freeze: lost for good, the tile stays for the rest of the match.
        {"warning lost", 11.5f, 13.0f, false, false, false},
        // The sinking's start falls into it: the tile sinks once play runs again, but its removal was
        // never set going.
        {"removal never set going", 14.5f, 16.0f, true, true, false},
        // The removal falls into it: the tile stays, sunk as far as it got, and sinks on after.
        {"removal lost", 19.5f, 21.0f, true, true, false},
        // A freeze that opens and closes between the steps changes nothing.
        {"freeze between steps", 12.5f, 13.5f, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::NavFixture f;
        FakeMatch match;
        const Tile tile = MakeTile(f, 15);
        f.t.Frames(1);
        tile.platform->StartTime();
        f.t.RunFor(c.stopAt);
        match.playing = false;
        const float heldY = tile.object->transform().position().y;
        f.t.RunFor(c.resumeAt - c.stopAt);
        EXPECT_FLOAT_EQ(tile.object->transform().position().y, heldY) << "no sinking while play stands";
        match.playing = true;
        // Far longer than the rest of the timeline, so a tile still present now is there to stay.
        // A sinking tile drops about 60 units in this time, well past the threshold of -1.
        f.t.RunFor(30.0f);
        EXPECT_EQ(!match.calls.empty(), c.warned);
        EXPECT_EQ(static_cast<bool>(tile.object), !c.removed);
        if (tile.object) {
            EXPECT_EQ(tile.object->transform().position().y < -1.0f, c.sankAtAll);
        }
    }
}

// A timer of 3 warns at once, sinks at 3 s and removes at 8 s. The stop comes after 1 s, between
// warning and sinking, and the 10 s that follow would cover the removal.
TEST(DestroyPlatform, StopCosHaltsTheTileOnlyWhilePlaying) {
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "not playing");
        test::NavFixture f;
        FakeMatch match;
        const Tile tile = MakeTile(f, 3);
        f.t.Frames(1);
        tile.platform->StartTime();
        f.t.RunFor(1.0f);
        ASSERT_EQ(match.calls.size(), 1u);
        match.playing = playing;
        tile.platform->StopCos();
        // Play is restored in both cases. Otherwise the later steps would be lost to the freeze
        // and the tile would stay even where the stop had no effect.
        match.playing = true;
        f.t.RunFor(10.0f);
        EXPECT_EQ(static_cast<bool>(tile.object), playing) << "only a stop while playing keeps the tile";
        if (tile.object) {
            EXPECT_FALSE(tile.platform->falling()) << "nor does it sink";
        }
    }
}

TEST(DestroyPlatform, PickupsEnteringAWarnedTileAreDestroyedWithoutCounting) {
    struct Case {
        const char* tag;
        bool warned;
        bool destroyed;
    };
    const Case cases[] = {
        {"speedUpBooster", true, true},   {"waterRangeBooster", true, true}, {"bombRangeBooster", true, true},
        {"speedUpBooster", false, false}, {"player", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.warned ? " on a warned tile" : " on a quiet tile"));
        test::NavFixture f;
        // Keeps the pickup from meeting the tile's solid ground collider, leaving the volume to
        // detect it.
        f.t.runtime.Get<engine::PhysicsWorld>().IgnoreLayerCollision(kPickupLayer, test::NavFixture::kGround);
        FakeMatch match;
        engine::PlayerPrefs::SetInt(keys::kSpeedBoosterCount, 3);
        // A timer of 3 has warned by the time the pickup falls, while one of 60 would warn only at
        // 57 s, long after the 60 frames below.
        const Tile tile = MakeTile(f, c.warned ? 3 : 60);
        f.t.Frames(1);
        tile.platform->StartTime();
        f.t.Frames(2);
        // A pickup as the spawner drops them: a static trigger sphere, falling by its own hand.
        engine::Ref<engine::GameObject> pickup(&f.scene().CreateObject("pickup"));
        pickup->tag = c.tag;
        pickup->SetLayer(kPickupLayer);
        pickup->transform().SetPosition({1.0f, 12.0f, 1.0f});
        auto& sphere = pickup->AddComponent<engine::SphereCollider>();
        sphere.SetRadius(1.0f);
        sphere.SetIsTrigger(true);
        // Sixty steps of 0.2 carry the pickup from height 12 down to 0, right through the volume.
        // It may be destroyed on the way, hence the check before each move.
        for (int i = 0; i < 60; ++i) {
            if (pickup) {
                pickup->transform().SetPosition(pickup->transform().position() - glm::vec3(0.0f, 0.2f, 0.0f));
            }
            f.t.Frames(1);
        }
        EXPECT_EQ(!pickup, c.destroyed);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(keys::kSpeedBoosterCount), 3) << "the arena count stays";
    }
}

TEST(RotateSpinner, TurnsFiftyDegreesAFrameAboutItsOwnUp) {
    test::TestRuntime t;
    t.Open(0, [](engine::Scene&) { return true; });
    engine::GameObject& prop = t.scene().CreateObject("spinner");
    // Tipped over by 90 degrees, its own up points along world z. A turn about the world's up
    // would swing that axis and fail the first check.
    prop.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
    prop.AddComponent<RotateSpinner>();
    const glm::vec3 up = prop.transform().up();
    t.Frames(3);
    EXPECT_NEAR(glm::dot(prop.transform().up(), up), 1.0f, 1e-4f) << "turns about its own axis";
    const glm::vec3 turned = prop.transform().forward();
    const glm::vec3 start =
        glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)) * glm::vec3(0.0f, 0.0f, 1.0f);
    // Three frames of 50 degrees make 150. The angle between two vectors never exceeds 180, so a
    // fourth frame would fold back to 160. The clamp keeps rounding from pushing the dot product
    // outside the domain of acos.
    EXPECT_NEAR(glm::degrees(std::acos(glm::clamp(glm::dot(turned, start), -1.0f, 1.0f))), 150.0f, 0.5f);
}

} // namespace
