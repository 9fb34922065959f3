// tests/engine/CameraTest.cpp: projections against cameras whose answers are known, and the main camera.
#include "engine/math.h"
#include "engine/render.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Camera;

// Checks the camera's mapping between world and screen against positions worked out by hand, then
// which camera counts as the main one. The projection tests build one camera with AddCamera and
// query it directly, without stepping frames, so changes to its field of view, its rect or the
// screen size must show in the next query. Screen points are in pixels with y growing upward from
// the bottom, and z holds the depth in front of the camera. The main camera test builds its own
// scene for each case, because it needs a second camera beside the tagged one.
class CameraTest : public ::testing::Test {
protected:
    // A camera built in the scene, live at once.
    Camera& AddCamera(const glm::vec3& position, const glm::quat& rotation, float fov,
                      std::string tag = "MainCamera") {
        // Filled in by the builder callback, which has to run before Open returns, since the
        // pointer is dereferenced right after.
        Camera* made = nullptr;
        test.Open(1, [&](engine::Scene& scene) {
            engine::GameObject& object = scene.CreateObject("Camera");
            object.tag = tag;
            object.transform().SetPosition(position);
            object.transform().SetRotation(rotation);
            made = &object.AddComponent<Camera>();
            made->fieldOfView = fov;
            return true;
        });
        return *made;
    }

    test::TestRuntime test;
};

TEST_F(CameraTest, HeadlessScreenIsThePortraitReference) {
    Camera& camera = AddCamera(glm::vec3(0.0f), engine::kIdentity, 60.0f);
    EXPECT_EQ(camera.pixelWidth(), 1080);
    EXPECT_EQ(camera.pixelHeight(), 1920);
    test.runtime.Get<engine::Screen>().SetSize(540, 960);
    EXPECT_EQ(camera.pixelWidth(), 540);
    camera.rect = {0.5f, 0.0f, 0.5f, 1.0f};
    // The rect is in fractions of the screen: half of 540 is 270. The aspect follows the rect's
    // pixels, 270 by 960, not the whole screen.
    EXPECT_EQ(camera.pixelWidth(), 270);
    EXPECT_FLOAT_EQ(camera.aspect(), 270.0f / 960.0f);
}

TEST_F(CameraTest, ProjectsKnownPointsOfAnAxisCamera) {
    // At the origin looking along +z with a 90° vertical view: at depth d the screen spans ±d vertically
    // and ±d·aspect horizontally.
    const Camera& camera = AddCamera(glm::vec3(0.0f), engine::kIdentity, 90.0f);
    // 0.5625, so at depth 10 the view reaches 10 to the top and 5.625 to the right. A point at x =
    // 5.625 therefore lands on pixel 1080, the right edge.
    const float aspect = 1080.0f / 1920.0f;
    struct Case {
        glm::vec3 world;
        glm::vec3 screen;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f}, {540.0f, 960.0f, 10.0f}},
        {{10.0f * aspect, 0.0f, 10.0f}, {1080.0f, 960.0f, 10.0f}}, // right edge: x right is right on screen
        {{0.0f, 10.0f, 10.0f}, {540.0f, 1920.0f, 10.0f}},          // up is up
        {{-5.0f * aspect, -5.0f, 10.0f}, {270.0f, 480.0f, 10.0f}},
        {{0.0f, 0.0f, 2.0f}, {540.0f, 960.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
        const glm::vec3 screen = camera.WorldToScreenPoint(c.world);
        EXPECT_NEAR(screen.x, c.screen.x, 0.05f);
        EXPECT_NEAR(screen.y, c.screen.y, 0.05f);
        EXPECT_NEAR(screen.z, c.screen.z, 1e-4f);
    }
    // A point behind the camera still gets a result, so the sign of z is what tells it apart from
    // one in front.
    EXPECT_LT(camera.WorldToScreenPoint({0.0f, 0.0f, -5.0f}).z, 0.0f); // behind
}

TEST_F(CameraTest, AGameCameraUpAndBackLooksDownAtThePlayer) {
    // Up and back of the player, pitched down 60°: the player is at the centre of the screen.
    const glm::vec3 player(3.0f, 0.0f, 4.0f);
    const float distance = 20.0f;
    // About 17.32 up and 10 back, a vector of length 20. A camera pitched down by the same 60
    // degrees looks straight along it, so the player sits at depth 20.
    const glm::vec3 offset(0.0f, distance * std::sin(glm::radians(60.0f)),
                           -distance * std::cos(glm::radians(60.0f)));
    const Camera& camera = AddCamera(player + offset, engine::Euler(60.0f, 0.0f, 0.0f), 60.0f);
    const glm::vec3 screen = camera.WorldToScreenPoint(player);
    EXPECT_NEAR(screen.x, 540.0f, 0.05f);
    EXPECT_NEAR(screen.y, 960.0f, 0.05f);
    EXPECT_NEAR(screen.z, distance, 1e-3f);
    // Farther ahead on the ground shows higher up the screen; to the right shows to the right.
    EXPECT_GT(camera.WorldToScreenPoint(player + glm::vec3(0.0f, 0.0f, 5.0f)).y, 960.0f);
    EXPECT_GT(camera.WorldToScreenPoint(player + glm::vec3(5.0f, 0.0f, 0.0f)).x, 540.0f);
}

TEST_F(CameraTest, ScreenPointsRoundTripToTheWorld) {
    const Camera& camera = AddCamera({1.0f, 8.0f, -6.0f}, engine::Euler(40.0f, 25.0f, 5.0f), 55.0f);
    for (const glm::vec3 world :
         {glm::vec3(0.0f), glm::vec3(4.0f, 1.0f, 3.0f), glm::vec3(-3.0f, -2.0f, 10.0f)}) {
        SCOPED_TRACE(testing::Message() << world.x << "," << world.y << "," << world.z);
        const glm::vec3 screen = camera.WorldToScreenPoint(world);
        // The z from the projection goes back in as the depth; without it a pixel would stand for
        // a whole line of points.
        const glm::vec3 back = camera.ScreenToWorldPoint(screen);
        EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f);
        // The ray through the screen point passes through the world point.
        const engine::CameraRay ray = camera.ScreenPointToRay(glm::vec2(screen));
        const glm::vec3 toPoint = world - ray.origin;
        // With a unit direction this is the sine of the angle between the ray and the point, so
        // the tolerance does not depend on distance. A ray pointing the opposite way would also
        // give zero, which the dot product below rules out.
        EXPECT_NEAR(glm::length(glm::cross(ray.direction, toPoint)) / glm::length(toPoint), 0.0f, 1e-4f);
        EXPECT_GT(glm::dot(ray.direction, toPoint), 0.0f);
    }
}

TEST_F(CameraTest, NarrowingTheFieldOfViewAtRunTimeZoomsIn) {
    Camera& camera = AddCamera(glm::vec3(0.0f), engine::kIdentity, 60.0f);
    const glm::vec3 point(1.0f, 1.0f, 10.0f);
    const glm::vec3 wide = camera.WorldToScreenPoint(point);
    camera.fieldOfView = 30.0f;
    const glm::vec3 narrow = camera.WorldToScreenPoint(point);
    // The offset from the centre grows by tan(30°)/tan(15°), about 2.15: from roughly 166 to 358
    // pixels. The factor 1.9 sits a little under that.
    EXPECT_GT(narrow.x - 540.0f, (wide.x - 540.0f) * 1.9f);
    EXPECT_GT(narrow.y - 960.0f, (wide.y - 960.0f) * 1.9f);
}

TEST(CameraMain, IsTheEnabledCameraOnTheActiveObjectTaggedMainCamera) {
    struct Case {
        const char* tag;
        bool active;
        bool enabled;
        bool expected;
    };
    for (const Case c : {Case{"MainCamera", true, true, true}, Case{"Untagged", true, true, false},
                         Case{"MainCamera", false, true, false}, Case{"MainCamera", true, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.tag << " active " << c.active << " enabled " << c.enabled);
        test::TestRuntime test;
        Camera* made = nullptr;
        Camera* other = nullptr;
        test.Open(1, [&](engine::Scene& scene) {
            engine::GameObject& ui = scene.CreateObject("UICamera");
            // This camera is created first and keeps its default tag, so a lookup that took the
            // first camera it found would be caught.
            other = &ui.AddComponent<Camera>();
            engine::GameObject& object = scene.CreateObject("Camera");
            object.tag = c.tag;
            made = &object.AddComponent<Camera>();
            return true;
        });
        // Set after the scene is open, so the lookup has to go by the present state and not by
        // what held when the camera was added.
        made->SetEnabled(c.enabled);
        made->gameObject().SetActive(c.active);
        // With no match the answer is null; the other camera is not used as a fallback.
        EXPECT_EQ(Camera::main(test.scene()), c.expected ? made : nullptr);
        EXPECT_NE(Camera::main(test.scene()), other);
    }
}

} // namespace
