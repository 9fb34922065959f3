// tests/engine/TimeTest.cpp: frame time, the fixed step and the time scale.
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

namespace {

// Checks how frame lengths turn into game time, real time and fixed steps, using a component that
// counts its FixedUpdate calls and keeps the deltaTime seen in the last one. The tests run frames
// of chosen lengths and compare the count and the clocks with worked values.
struct StepCounter : engine::Component {
    int steps = 0;
    float lastStepDelta = 0.0f;
    void FixedUpdate() override {
        ++steps;
        lastStepDelta = runtime().time.deltaTime();
    }
};

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        t.Open(0, [](engine::Scene&) { return true; });
        counter = &t.scene().CreateObject("counter").AddComponent<StepCounter>();
    }
    test::TestRuntime t;
    StepCounter* counter = nullptr;
};

TEST_F(TimeTest, FixedStepsCatchUpWithScaledTime) {
    struct Case {
        float frameSeconds;
        int frames;
        int expectedSteps;
    };
    // 1 s of game time is 50 steps of 0.02 s at any frame rate; a frame longer than 1/3 s is capped.
    for (const Case c :
         {Case{1.0f / 60, 60, 50}, Case{1.0f / 20, 20, 50}, Case{0.1f, 10, 50}, Case{1.0f, 3, 50}}) {
        // In the last case three frames of 1 s are each capped at 1/3 s, which gives 1 s of game
        // time and again 50 steps.
        SCOPED_TRACE(c.frameSeconds);
        test::TestRuntime fresh;
        fresh.Open(0, [](engine::Scene&) { return true; });
        auto& steps = fresh.scene().CreateObject("counter").AddComponent<StepCounter>();
        fresh.Frames(c.frames, c.frameSeconds);
        EXPECT_EQ(steps.steps, c.expectedSteps);
        EXPECT_FLOAT_EQ(steps.lastStepDelta, 0.02f) << "deltaTime reads the step inside FixedUpdate";
    }
}

TEST_F(TimeTest, DeltaTimeIsCappedAndScaled) {
    // The cap applies to scaled time only: a 2 s frame gives a deltaTime of 1/3 s but keeps 2 s as
    // its unscaled delta.
    t.Frames(1, 2.0f);
    EXPECT_FLOAT_EQ(t.runtime.time.deltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(t.runtime.time.unscaledDeltaTime(), 2.0f);
    t.runtime.time.SetTimeScale(0.5f);
    t.Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(t.runtime.time.deltaTime(), 0.05f);
}

TEST_F(TimeTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    t.Frames(30);
    const float gameTime = t.runtime.time.time();
    const int steps = counter->steps;
    const float realTime = t.runtime.time.unscaledTime();
    t.runtime.time.SetTimeScale(0.0f);
    t.Frames(120);
    // Exact equality is meant, since a frozen clock must not move even by a rounding error.
    // Meanwhile 120 frames add 2 s of real time.
    EXPECT_EQ(t.runtime.time.time(), gameTime);
    EXPECT_EQ(counter->steps, steps);
    EXPECT_FLOAT_EQ(t.runtime.time.deltaTime(), 0.0f);
    EXPECT_NEAR(t.runtime.time.unscaledTime(), realTime + 2.0f, 1e-3f);
    t.runtime.time.SetTimeScale(1.0f);
    t.Frames(30);
    EXPECT_NEAR(t.runtime.time.time(), gameTime + 0.5f, 1e-4f);
}

} // namespace
