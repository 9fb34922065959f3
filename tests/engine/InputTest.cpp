// tests/engine/InputTest.cpp: the stick's sources and their order, and the on-screen joystick's values from
// drags at two window sizes.
#include "engine/input.h"

#include "engine/ui.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace {

using engine::Key;

TEST(Input, HeldKeysMakeAUnitStick) {
    struct Case {
        std::vector<Key> held;
        glm::vec2 stick;
    };
    // Each side of a unit diagonal is sqrt(0.5), about 0.7071, because 0.5 + 0.5 = 1; W and D
    // unscaled would give (1, 1), about 1.41 long.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{}, {0.0f, 0.0f}},
        {{Key::W}, {0.0f, 1.0f}},
        {{Key::Down}, {0.0f, -1.0f}},
        {{Key::A, Key::Left}, {-1.0f, 0.0f}},    // two keys for one side count once
        {{Key::D, Key::W}, {d, d}},              // a diagonal is not faster
        {{Key::Left, Key::Right}, {0.0f, 0.0f}}, // opposite keys cancel
        {{Key::Up, Key::S, Key::D}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held.size() << " keys");
        // The held keys are not let go at the end of a row, so each row needs an Input of its own.
        engine::Input input;
        input.BeginFrame();
        for (const Key key : c.held) {
            input.PushKey(key, true);
        }
        EXPECT_NEAR(input.stick().x, c.stick.x, 1e-6f);
        EXPECT_NEAR(input.stick().y, c.stick.y, 1e-6f);
        // Compared exactly, unlike the two above: the named axis and the stick must give the same
        // number, whatever rounding the diagonal had.
        EXPECT_EQ(input.GetAxis("Horizontal"), input.stick().x);
    }
}

// The sources speak up from the weakest to the strongest and none is withdrawn on the way, so each
// step shows the new one replacing the one before. Taking the strong ones away again then uncovers
// a value set earlier.
TEST(Input, TheScriptedStickWinsThenTouchThenGamepadThenKeys) {
    engine::Input input;
    input.PushKey(Key::D, true);
    EXPECT_EQ(input.stick(), glm::vec2(1.0f, 0.0f));
    // D is still held, yet x becomes 0: a stronger source replaces the weaker one, it is not added
    // to it.
    input.SetGamepadStick({0.0f, -0.5f});
    EXPECT_EQ(input.stick(), glm::vec2(0.0f, -0.5f));
    // Being held is what counts, not the length of the stick; a test for a non-zero value would
    // fall through to the gamepad's -0.5.
    input.SetTouchStick({0.0f, 0.0f}); // held at its centre still speaks
    EXPECT_EQ(input.stick(), glm::vec2(0.0f));
    input.SetScriptedStick({0.25f, 2.0f});
    // The clamp works on each component: 2.0 becomes 1.0 and 0.25 stays. Scaling the vector to
    // length 1 would have changed x as well.
    EXPECT_EQ(input.stick(), glm::vec2(0.25f, 1.0f)); // clamped
    input.ClearScriptedStick();
    input.ReleaseTouchStick();
    EXPECT_EQ(input.stick(), glm::vec2(0.0f, -0.5f));
    input.ReleaseAll(); // focus lost: keys and the gamepad let go
    EXPECT_EQ(input.stick(), glm::vec2(0.0f));
    EXPECT_FALSE(input.GetKey(Key::D));
    // Letting go of everything still reports the release, so code that waits for a key to come up
    // is not left waiting.
    EXPECT_TRUE(input.GetKeyUp(Key::D));
}

// The parameter is the window size in pixels. The joystick is set up in canvas units, and the
// tests turn those into pixels with scale.
class JoystickTest : public ::testing::TestWithParam<glm::ivec2> {
protected:
    void SetUp() override {
        test.runtime.Get<engine::Screen>().SetSize(GetParam().x, GetParam().y);
        test.Open(1, [&](engine::Scene& scene) {
            engine::GameObject& root = scene.CreateObject("Canvas");
            root.AddComponent<engine::RectTransform>();
            root.AddComponent<engine::Canvas>();
            engine::GameObject& area = engine::CreateUiObject(root, "Joystick");
            // On a canvas 1920 units high the 960 leaves y from 0 to 960, so a press at y 500 is
            // inside and one at y 1500 is not.
            area.GetComponent<engine::RectTransform>()->Stretch(0.0f, 0.0f, 0.0f, 960.0f); // the lower half
            joystick = &area.AddComponent<engine::Joystick>();
            joystick->baseRadius = 150.0f;
            joystick->deadZone = 0.1f;
            // Created after the joystick's area under the same parent, so it lies on top where the
            // two overlap.
            engine::GameObject& pause = engine::CreateUiObject(root, "Pause");
            pause.GetComponent<engine::RectTransform>()->Place({0.0f, 0.0f}, {200.0f, 200.0f});
            pause.AddComponent<engine::Image>();
            pause.AddComponent<engine::Button>();
            return true;
        });
        test.Frames(1);
        // Pixels for one canvas unit: 1.0 in the 1080 window, 0.5 in the 540 one.
        scale = test.runtime.Get<engine::Screen>().size().x / 1080.0f;
    }
    // Runs a frame with these pointer events, as the window backend would deliver them.
    void Frame(std::initializer_list<engine::PointerEvent> events) {
        // The events have to come between BeginFrame and the runtime's frame to be part of the
        // input that this frame's components see.
        test.runtime.input.BeginFrame();
        for (const engine::PointerEvent& event : events) {
            test.runtime.input.PushPointer(event);
        }
        test.runtime.Frame(test::TestRuntime::kFrame);
    }
    static engine::PointerEvent At(engine::PointerEvent::Type type, int id, const glm::vec2& p) {
        return {type, id, p};
    }

    test::TestRuntime test;
    // Not owned: the component belongs to the scene that SetUp builds.
    engine::Joystick* joystick = nullptr;
    float scale = 1.0f;
};

TEST_P(JoystickTest, DragsGiveValuesInCanvasUnitsWithDeadZoneAndClamp) {
    using Type = engine::PointerEvent::Type;
    const glm::vec2 start = glm::vec2(700.0f, 500.0f) * scale;
    const float radius = 150.0f * scale; // pixels
    Frame({At(Type::Down, 3, start)});
    EXPECT_TRUE(joystick->isHeld());
    EXPECT_EQ(joystick->baseCenter(), start); // the base comes to the finger
    struct Case {
        glm::vec2 drag; // in base radii
        glm::vec2 value;
    };
    // One finger stays down through the rows, each measured from the start and not from the row
    // before. (0.05, 0.05) is 0.07 long, inside the dead zone of 0.1. (3, 4) is 5 long and is
    // divided by 5. (-0.3, 0.4) is 0.5 long and comes through as it is, with no rescaling for the
    // dead zone.
    for (const Case c : {Case{{1.0f, 0.0f}, {1.0f, 0.0f}}, Case{{0.0f, -0.5f}, {0.0f, -0.5f}},
                         Case{{0.05f, 0.05f}, {0.0f, 0.0f}}, Case{{3.0f, 4.0f}, {0.6f, 0.8f}},
                         Case{{-0.3f, 0.4f}, {-0.3f, 0.4f}}}) {
        SCOPED_TRACE(testing::Message() << c.drag.x << "," << c.drag.y);
        // In the 540 window the (3, 4) drag ends at (575, 550), outside both the window and the
        // area; a finger that began inside goes on steering.
        Frame({At(Type::Move, 3, start + c.drag * radius)});
        EXPECT_NEAR(joystick->Horizontal(), c.value.x, 1e-3f);
        EXPECT_NEAR(joystick->Vertical(), c.value.y, 1e-3f);
        EXPECT_LE(glm::distance(joystick->knobCenter(), start), radius + 0.01f);
    }
    Frame({At(Type::Up, 3, start)});
    EXPECT_FALSE(joystick->isHeld());
    EXPECT_EQ(joystick->Direction(), glm::vec2(0.0f));
    // Released, keys speak through the same widget.
    test.runtime.input.PushKey(Key::W, true);
    // No frame runs between the key and this read, so the widget has to ask the input now and not
    // repeat a value from the last frame.
    EXPECT_EQ(joystick->Vertical(), 1.0f);
}

TEST_P(JoystickTest, APressOnAButtonOrOutsideTheAreaDoesNotSteer) {
    using Type = engine::PointerEvent::Type;
    Frame({At(Type::Down, 1, glm::vec2(50.0f, 50.0f) * scale)}); // the pause button, drawn over the area
    EXPECT_FALSE(joystick->isHeld());
    // One finger lifts and another lands in the same frame, so both events have to be handled,
    // each under its own id.
    Frame({At(Type::Up, 1, glm::vec2(50.0f, 50.0f) * scale),
           At(Type::Down, 2, glm::vec2(540.0f, 1500.0f) * scale)});
    EXPECT_FALSE(joystick->isHeld()); // the upper half is not the area
    Frame({At(Type::Up, 2, glm::vec2(540.0f, 1500.0f) * scale)});
    // Two fingers: the first one steers, the second is ignored.
    Frame({At(Type::Down, 4, glm::vec2(500.0f, 400.0f) * scale),
           At(Type::Down, 5, glm::vec2(900.0f, 400.0f) * scale)});
    Frame({At(Type::Move, 5, glm::vec2(1000.0f, 400.0f) * scale)});
    // Finger 4 has not moved, so the value is exactly 0; had finger 5 been followed, its 100 units
    // to the right would show here.
    EXPECT_EQ(joystick->Horizontal(), 0.0f);
    // Focus loss cancels the held finger.
    test.runtime.input.BeginFrame();
    // Finger 4 never gets an Up event; letting go of everything inside the frame has to end the
    // hold by itself.
    test.runtime.input.ReleaseAll();
    test.runtime.Frame(test::TestRuntime::kFrame);
    EXPECT_FALSE(joystick->isHeld());
}

// Both windows are 9:16, so the canvas has the same size in units and the same test positions
// hold, halved in pixels for the second.
INSTANTIATE_TEST_SUITE_P(WindowSizes, JoystickTest,
                         ::testing::Values(glm::ivec2(1080, 1920), glm::ivec2(540, 960)),
                         [](const auto& info) {
                             // The x joins the numbers because gtest accepts only letters, digits
                             // and underscores in a test name.
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

} // namespace
