// tests/bots/FieldOfViewTest.cpp: the player's sight widening the camera for opponents it cannot see.
#include "bots/FieldOfView.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/render.h"

#include "content/Layers.h"
#include "support/BotFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using test::BotArena;

// Runs the player's sight for a moment against bots at chosen places, and checks which ones it
// lists and what it does to the camera's field of view. Reach and cone are measured from the
// player, while being on screen depends on where the camera looks, so each case sets the two
// separately.
constexpr float kH = BotArena::kStandHeight;
// Differs from both 60 and 80, the values the sight sets, so an untouched camera can be told from
// a changed one.
constexpr float kStartView = 70.0f;

TEST(FieldOfView, OpponentsInReachAndConeButOffScreenWidenTheView) {
    const glm::vec3 cameraAt(0.0f, 20.0f, -25.0f);
    const glm::quat watchesPlayer = engine::LookRotation(glm::vec3(0.0f, kH, 5.0f) - cameraAt);
    // From z = -25 and facing -z, the camera has every opponent of the table behind it.
    const glm::quat looksAway = engine::LookRotation(glm::vec3(0.0f, 0.0f, -1.0f));
    struct Case {
        const char* name;
        glm::quat camera;
        std::vector<glm::vec3> opponents; // bots in slot order
        std::vector<int> listed;          // slots
        float view;
    };
    // In the last case the bot ahead asks for 80 and stays listed, but the one behind the player
    // is handled after it and leaves the view at 60.
    const Case cases[] = {
        {"on screen", watchesPlayer, {{0.0f, kH, 10.0f}}, {}, kStartView},
        {"off screen", looksAway, {{0.0f, kH, 10.0f}}, {0}, 80.0f},
        {"outside the cone", watchesPlayer, {{0.0f, kH, -10.0f}}, {}, 60.0f},
        {"out of reach", looksAway, {{0.0f, kH, 40.0f}}, {}, kStartView},
        {"the last collider decides", looksAway, {{0.0f, kH, 10.0f}, {0.0f, kH, -10.0f}}, {0}, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BotArena arena;
        arena.AddFloor(glm::vec3(0.0f), glm::vec2(100.0f, 100.0f));
        arena.AddPlayer(glm::vec3(0.0f, kH, 0.0f));
        auto& sight = arena.Player().AddComponent<FieldOfView>();
        sight.viewRadius = 20.0f;
        sight.viewAngle = 90.0f;
        sight.targetMask = content::Mask(content::layers::kFighters);
        auto& camera = *arena.AddCamera(cameraAt, c.camera).GetComponent<engine::Camera>();
        camera.fieldOfView = kStartView;
        for (const glm::vec3& at : c.opponents) {
            arena.AddBot(at);
        }
        std::vector<std::string> log;
        // The listener holds a reference to log, so it is removed before log goes out of scope.
        const int listener = engine::Log::AddListener([&](std::string_view line) { log.emplace_back(line); });
        // Time for one scan but not for two: a second would log another line per listed opponent
        // and upset the count below.
        arena.RunFor(0.25f);
        engine::Log::RemoveListener(listener);

        std::vector<GameObject*> expected;
        for (const int slot : c.listed) {
            expected.push_back(&arena.Bot(slot));
        }
        std::vector<GameObject*> listed;
        for (const auto& opponent : sight.visibleTargets) {
            listed.push_back(opponent.Get());
        }
        EXPECT_EQ(listed, expected);
        EXPECT_FLOAT_EQ(camera.fieldOfView, c.view);
        EXPECT_EQ(std::count(log.begin(), log.end(), "oHAAAAAAAAAAaa"), static_cast<long>(expected.size()));
        // Unlike the bot's sight, this one leaves the flag false even with an opponent listed.
        EXPECT_FALSE(sight.dontMoveToThatDirectionBool);
    }
}

} // namespace
