// tests/engine/TweenTest.cpp: eases, and rotation, movement and value tweens with loops, delays and ends.
#include "engine/tween.h"

#include "engine/math.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace {

using engine::Ease;

// Checks the ease curves by themselves, then tweens that apply them to an object's transform or to
// a callback value. The tween tests start a tween, run frames of simulated time and compare the
// result with the position the curve should have reached. They also count active tweens to see
// that finished or orphaned ones are dropped.
TEST(Ease, EveryEaseStartsAtZeroAndEndsWhereItSays) {
    // The loop counts through the enum, so it covers every ease only while the values run without
    // gaps from 0 and Punch stays last.
    for (int e = 0; e <= static_cast<int>(Ease::Punch); ++e) {
        const auto ease = static_cast<Ease>(e);
        SCOPED_TRACE(e);
        EXPECT_NEAR(engine::Evaluate(ease, 0.0f), 0.0f, 1e-5f);
        const bool outAndBack = ease == Ease::Shake || ease == Ease::Punch;
        EXPECT_NEAR(engine::Evaluate(ease, 1.0f), outAndBack ? 0.0f : 1.0f, 1e-5f);
        EXPECT_EQ(engine::Evaluate(ease, 2.0f), engine::Evaluate(ease, 1.0f)); // clamped
    }
    // Shake peaks a quarter of the way through and reaches its opposite peak at three quarters,
    // while Punch is already at its peak after one eighth.
    EXPECT_NEAR(engine::Evaluate(Ease::Shake, 0.25f), 1.0f, 1e-5f);
    EXPECT_NEAR(engine::Evaluate(Ease::Shake, 0.75f), -1.0f, 1e-5f);
    EXPECT_NEAR(engine::Evaluate(Ease::Punch, 0.125f), 1.0f, 1e-5f);
    EXPECT_NEAR(engine::Evaluate(Ease::InOutQuad, 0.5f), 0.5f, 1e-5f);
    EXPECT_GT(engine::Evaluate(Ease::OutBack, 0.8f), 1.0f); // overshoots
}

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        test.Open(1, [&](engine::Scene& scene) {
            // The object is created by the scene's open function, so the pointer is valid once
            // SetUp returns and until a test destroys the object or loads another scene.
            object = &scene.CreateObject("Camera");
            return true;
        });
    }
    engine::Tweens& tweens() { return test.runtime.Get<engine::Tweens>(); }
    // Degrees the object has turned about `axis` from identity.
    float Turned(const glm::vec3& axis) const {
        // Projecting the quaternion's vector part on the axis keeps the sign, so turns both ways
        // can be told apart. For +1° about the axis the projection is sin 0.5° and w is cos 0.5°,
        // which gives 2 * 0.5° = 1°. The axis must have unit length.
        const glm::quat q = object->transform().localRotation();
        const float angle = glm::degrees(2.0f * std::atan2(glm::dot(glm::vec3(q.x, q.y, q.z), axis), q.w));
        return angle;
    }

    test::TestRuntime test;
    engine::GameObject* object = nullptr;
};

TEST_F(TweenTest, AShakeAboutAnAxisSwingsBothWaysAndEndsWhereItBegan) {
    // 1° about up over 0.2 s: +1° at 0.05 s, -1° at 0.15 s, back at 0.2 s.
    bool done = false;
    tweens().RotateAround(*object, engine::kUp, 1.0f, 0.2f).SetEase(Ease::Shake).OnComplete([&] {
        done = true;
    });
    test.Frames(3); // 0.05 s
    EXPECT_NEAR(Turned(engine::kUp), 1.0f, 1e-3f);
    test.Frames(6); // 0.15 s
    EXPECT_NEAR(Turned(engine::kUp), -1.0f, 1e-3f);
    EXPECT_FALSE(done);
    test.Frames(3); // 0.2 s
    EXPECT_NEAR(Turned(engine::kUp), 0.0f, 1e-4f);
    EXPECT_TRUE(done);
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenTest, EndlessLoopsRestartAndADelayHoldsTheStart) {
    auto shake = tweens()
                     .RotateAround(*object, engine::kRight, 1.0f, 0.25f)
                     .SetEase(Ease::Shake)
                     .SetLoops(-1)
                     .SetDelay(0.05f);
    test.Frames(3); // the delay: nothing yet
    EXPECT_NEAR(Turned(engine::kRight), 0.0f, 1e-6f);
    // Forty runs: it keeps shaking through ±1° and never drifts from where it began.
    float least = 0.0f;
    // A run of 0.25 s is 15 frames, so no frame lands exactly on the peak. The nearest is frame 4,
    // where sin(360° * 4/15) is about 0.9945, hence a limit of 0.99 and not 1.
    float most = 0.0f;
    for (int frame = 0; frame < 600; ++frame) {
        test.Frames(1);
        least = std::min(least, Turned(engine::kRight));
        most = std::max(most, Turned(engine::kRight));
    }
    EXPECT_TRUE(shake.isActive());
    EXPECT_GT(most, 0.99f);
    EXPECT_LT(least, -0.99f);
    EXPECT_LE(std::max(most, -least), 1.0f + 1e-4f);

    // A linear turn restarted each run jumps back to its start.
    shake.Kill();
    // Killing the shake can leave the object part-way through a swing, and Turned measures from
    // identity, so the rotation is reset before the next tween.
    object->transform().SetLocalRotation(engine::kIdentity);
    tweens().RotateAround(*object, engine::kUp, 90.0f, 1.0f).SetLoops(3);
    // After 1.5 s the second run is half done, which gives 45°. Runs that added up would give
    // 135°.
    test.RunFor(1.5f);
    EXPECT_NEAR(Turned(engine::kUp), 45.0f, 0.1f);
    test.RunFor(2.0f);
    EXPECT_NEAR(Turned(engine::kUp), 90.0f, 0.1f); // the third run ends at its end
    EXPECT_EQ(tweens().activeCount(), 0);
}

TEST_F(TweenTest, PingPongRunsEverySecondLoopBackwards) {
    std::vector<float> values;
    tweens()
        .Value(0.0f, 10.0f, 1.0f, [&](float v) { values.push_back(v); })
        .SetLoops(2, engine::LoopType::PingPong);
    test.RunFor(1.5f);
    EXPECT_NEAR(values.back(), 5.0f, 0.2f);
    // At 1.5 s a restarting loop would also read 5, so the final value is what tells the two
    // apart: running backwards ends at 0, restarting would end at 10.
    test.RunFor(1.0f);
    EXPECT_NEAR(values.back(), 0.0f, 1e-4f);
}

TEST_F(TweenTest, TimeScaleFreezesTweensUnlessTheyIgnoreIt) {
    float scaled = 0.0f;
    float unscaled = 0.0f;
    tweens().Value(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; });
    // Both tweens are identical but for SetIgnoreTimeScale, so the flag alone explains why one
    // stays at 0 and the other reaches 0.5.
    tweens().Value(0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; }).SetIgnoreTimeScale();
    test.runtime.time.SetTimeScale(0.0f);
    test.RunFor(0.5f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 0.02f);
}

TEST_F(TweenTest, MovesAndScalesFromWhereTheObjectIsWhenTheyStart) {
    object->transform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    tweens().MoveLocal(*object, {1.0f, 4.0f, 0.0f}, 1.0f).SetEase(Ease::OutQuad).SetDelay(0.5f);
    object->transform().SetLocalPosition({2.0f, 0.0f, 0.0f}); // moved before the delay ends
    // This tween has no delay and lasts 0.5 s, so it is over well before the check and the scale
    // can be compared exactly.
    tweens().ScaleTo(*object, glm::vec3(3.0f), 0.5f);
    test.RunFor(1.0f);
    // Half-way through the move (after its delay), from x = 2, not from x = 1.
    const float progress = engine::Evaluate(Ease::OutQuad, 0.5f);
    // With the usual quadratic ease-out, half-way gives a progress of 0.75, so y is near 3 and x
    // near 2 - 0.75 = 1.25. Starting from x = 1 would leave x at 1.
    EXPECT_NEAR(object->transform().localPosition().y, 4.0f * progress, 0.1f);
    EXPECT_NEAR(object->transform().localPosition().x, 2.0f - progress, 0.1f);
    EXPECT_EQ(object->transform().localScale(), glm::vec3(3.0f));
}

TEST_F(TweenTest, TweensEndWithTheirObjectOrTheScene) {
    int calls = 0;
    tweens().RotateAround(*object, engine::kUp, 10.0f, 1.0f).SetLoops(-1);
    // The last argument makes the object the owner of this value tween. The rotation is tied to
    // the object as its target, and the third tween has no owner, so destroying the object takes
    // the count from 3 to 1.
    tweens().Value(
        0.0f, 1.0f, 5.0f, [&](float) { ++calls; }, object);
    tweens().Value(0.0f, 1.0f, 5.0f, [&](float) {});
    test.Frames(2);
    EXPECT_EQ(tweens().activeCount(), 3);
    test.scene().Destroy(*object);
    test.Frames(2);
    EXPECT_EQ(tweens().activeCount(), 1);
    // The count is taken after the owner is gone, so any later call would come from a tween that
    // outlived it.
    const int before = calls;
    test.Frames(2);
    EXPECT_EQ(calls, before);
    test.runtime.RegisterScene(2, "next", [](engine::Scene&) { return true; });
    test.runtime.LoadScene(2);
    test.Frames(1);
    EXPECT_EQ(tweens().activeCount(), 0); // an ownerless value tween ends with its scene
}

} // namespace
