// engine/time.h: game time: scaled frame time, the fixed physics step, the time scale, unscaled time.
//
// Accessors read like properties (deltaTime(), timeScale()); operations are verbs. The runtime drives it:
// BeginFrame(realSeconds) once per frame, then FixedStepsOwed() fixed steps bracketed by
// BeginFixedStep()/EndFixedStep().
//
// - deltaTime: the frame's real time, capped at maximumDeltaTime (1/3 s), times timeScale. Inside a fixed
//   step it reads fixedDeltaTime, so code written for either context sees the step it runs in.
// - fixed steps: 0.02 s of scaled time each; a frame runs as many as scaled time owes, so a slow frame
//   catches up and timeScale 0 runs none.
// - timeScale 0 freezes scaled time, fixed steps, scaled waits and scheduled calls; unscaled time runs on.
// Times are kept in double so that hours of play do not drift; accessors return float seconds.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    float deltaTime() const { return mInFixedStep ? mFixedDeltaTime : mDeltaTime; }
    float unscaledDeltaTime() const { return mUnscaledDeltaTime; }
    float fixedDeltaTime() const { return mFixedDeltaTime; }
    float maximumDeltaTime() const { return kMaximumDeltaTime; }
    float timeScale() const { return mTimeScale; }
    // Takes effect for the next frame's delta; negative scales are treated as 0.
    void SetTimeScale(float scale) { mTimeScale = scale > 0.0f ? scale : 0.0f; }
    // Scaled seconds since the runtime started; inside a fixed step, the time of that step.
    float time() const { return static_cast<float>(timeAsDouble()); }
    double timeAsDouble() const { return mInFixedStep ? mFixedTime : mTime; }
    float unscaledTime() const { return static_cast<float>(mUnscaledTime); }
    double unscaledTimeAsDouble() const { return mUnscaledTime; }
    int64_t frameCount() const { return mFrameCount; }
    bool inFixedStep() const { return mInFixedStep; }

    // Runtime side.
    void BeginFrame(float realSeconds);
    int FixedStepsOwed() const;
    void BeginFixedStep();
    void EndFixedStep();

private:
    float mDeltaTime = 0.0f;
    float mUnscaledDeltaTime = 0.0f;
    float mFixedDeltaTime = kFixedDeltaTime;
    float mTimeScale = 1.0f;
    double mTime = 0.0;
    double mUnscaledTime = 0.0;
    double mFixedTime = 0.0;
    int64_t mFixedStepsDone = 0;
    int64_t mFrameCount = 0;
    bool mInFixedStep = false;
};

} // namespace engine
