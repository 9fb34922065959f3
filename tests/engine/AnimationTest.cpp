// tests/engine/AnimationTest.cpp: the Animator's states, restarts, speed, triggers and enabled flag.
#include "engine/animation.h"

#include "engine/log.h"

#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace {

using engine::Animator;

// A motion whose offset is the state's time, so positions read the Animator's clock.
engine::Motion TimeMotion() {
    return [](float seconds) {
        engine::PoseDelta delta;
        delta.offset.x = seconds;
        return delta;
    };
}

// Fixture with a single model resting at (0, 5, 0) and an Animator on it. The animator pointer is
// taken while the scene is being built and used after Open returns, so it relies on the test
// runtime keeping that scene open.
class AnimationTest : public ::testing::Test {
protected:
    // The order of the AddState calls matters: the tests expect RunRun, added first, to be playing
    // before any Play call. Level_Up and "0" both last 0.5 s, but Level_Up names RunRun as its
    // successor while "0" names none and so stops on its last pose.
    void SetUp() override {
        test.Open(1, [&](engine::Scene& scene) {
            engine::GameObject& model = scene.CreateObject("Model");
            model.transform().SetLocalPosition({0.0f, 5.0f, 0.0f});
            animator = &model.AddComponent<Animator>();
            animator->AddState("RunRun", TimeMotion());
            animator->AddState("Level_Up", TimeMotion(), 0.5f, false, "RunRun");
            animator->AddState("0", TimeMotion(), 0.5f, false);
            animator->AddTransition("RunRun", "jump", "Level_Up");
            return true;
        });
    }
    // Reads the state's time as the x position. This holds because the rest pose has x = 0; giving
    // the model another rest x would shift the readings.
    float Clock() const { return animator->transform().localPosition().x; }

    test::TestRuntime test;
    Animator* animator = nullptr;
};

TEST_F(AnimationTest, StartsInTheFirstStateAndPlayRestartsFromTheBeginning) {
    EXPECT_EQ(animator->currentState(), "RunRun");
    test.RunFor(1.0f);
    EXPECT_NEAR(Clock(), 1.0f, 1e-3f);
    EXPECT_EQ(animator->transform().localPosition().y, 5.0f); // offsets add to the rest pose
    animator->Play("RunRun");
    // No frame runs between Play and this read, so Play itself has to apply the new pose.
    EXPECT_EQ(Clock(), 0.0f);
    // The second argument is a fraction of the state's length, not seconds: 0.5 of a 0.5 s state
    // starts at 0.25.
    animator->Play("0", 0.5f);
    EXPECT_NEAR(Clock(), 0.25f, 1e-6f);
}

TEST_F(AnimationTest, SpeedScalesTheClockAndZeroOrDisabledHoldsThePose) {
    animator->speed = 2.0f;
    test.RunFor(0.5f);
    EXPECT_NEAR(Clock(), 1.0f, 1e-3f);
    animator->speed = 0.0f;
    test.RunFor(0.5f);
    EXPECT_NEAR(Clock(), 1.0f, 1e-3f);
    animator->speed = 1.0f;
    animator->SetEnabled(false);
    test.RunFor(0.5f);
    EXPECT_NEAR(Clock(), 1.0f, 1e-3f);
    animator->SetEnabled(true);
    test.RunFor(0.5f);
    // The half second spent disabled is not caught up: the clock goes on from 1.0 and adds just
    // the 0.5 s run since.
    EXPECT_NEAR(Clock(), 1.5f, 1e-3f);
}

TEST_F(AnimationTest, ATriggerWaitsForAStateThatTakesItThenAStateThatEndsMovesOn) {
    animator->Play("0");
    animator->SetTrigger("jump");
    test.Frames(3);
    EXPECT_EQ(animator->currentState(), "0"); // no transition from "0": the trigger stays set
    EXPECT_TRUE(animator->IsTriggerSet("jump"));
    test.RunFor(1.0f);
    EXPECT_NEAR(Clock(), 0.5f, 1e-6f); // a state that ends holds its last pose
    animator->Play("RunRun");
    test.Frames(1);
    EXPECT_EQ(animator->currentState(), "Level_Up");
    EXPECT_FALSE(animator->IsTriggerSet("jump"));
    // Level_Up uses up 0.5 s of this, which leaves RunRun about 0.1 s in; the bound of 0.2 leaves
    // room for frame rounding.
    test.RunFor(0.6f);
    EXPECT_EQ(animator->currentState(), "RunRun"); // Level_Up is 0.5 s, then RunRun
    EXPECT_LT(animator->stateTime(), 0.2f);
}

TEST_F(AnimationTest, PlayingAMissingStateLogsAndChangesNothing) {
    std::vector<std::string> lines;
    const int listener = engine::Log::AddListener([&](std::string_view line) { lines.emplace_back(line); });
    test.RunFor(0.25f);
    animator->Play("Nope");
    // The listener captures the local vector, so it is removed before the assertions, where a
    // failing ASSERT would return early.
    engine::Log::RemoveListener(listener);
    EXPECT_EQ(animator->currentState(), "RunRun");
    EXPECT_NEAR(Clock(), 0.25f, 1e-3f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Nope"), std::string::npos);
}

TEST(Motions, ProceduralStatesMoveAsNamedAndTheJumpLandsAtRest) {
    const auto bob = engine::motions::Bob(0.5f, 1.0f);
    EXPECT_NEAR(bob(0.0f).offset.y, 0.0f, 1e-6f);
    EXPECT_NEAR(bob(0.5f).offset.y, 0.5f, 1e-6f);
    const auto spin = engine::motions::Spin(engine::kUp, 90.0f);
    // 90 degrees a second about the up axis turns forward into right after one second.
    EXPECT_NEAR(engine::Angle(spin(1.0f).rotation * engine::kForward, engine::kRight), 0.0f, 1e-3f);
    const auto pulse = engine::motions::Pulse(0.2f, 1.0f);
    EXPECT_NEAR(pulse(0.5f).scale.x, 1.2f, 1e-5f);
    const auto jump = engine::motions::Jump(2.0f, 1.0f, 1.0f);
    EXPECT_NEAR(jump(0.5f).offset.y, 2.0f, 1e-4f);
    const engine::PoseDelta landed = jump(1.0f);
    EXPECT_NEAR(landed.offset.y, 0.0f, 1e-5f);
    EXPECT_NEAR(landed.scale.y, 1.0f, 1e-5f);
    EXPECT_NEAR(engine::Angle(landed.rotation * engine::kForward, engine::kForward), 0.0f, 0.05f);
    const auto pop = engine::motions::PopIn(0.5f, 0.2f);
    EXPECT_NEAR(pop(0.0f).scale.x, 0.0f, 1e-5f);
    // The overshoot peaks at 0.35 s, 70% of the 0.5 s length, at 1 + 0.2, then settles to full
    // size by the end.
    EXPECT_NEAR(pop(0.35f).scale.x, 1.2f, 1e-4f);
    EXPECT_NEAR(pop(0.5f).scale.x, 1.0f, 1e-4f);
}

} // namespace
