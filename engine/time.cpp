// engine/time.cpp: frame and fixed-step bookkeeping.
#include "engine/time.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Time::BeginFrame(float realSeconds) {
    realSeconds = std::max(realSeconds, 0.0f);
    ++mFrameCount;
    mUnscaledDeltaTime = realSeconds;
    mUnscaledTime += realSeconds;
    mDeltaTime = std::min(realSeconds, kMaximumDeltaTime) * mTimeScale;
    mTime += mDeltaTime;
}

int Time::FixedStepsOwed() const {
    // Steps are counted, not accumulated, so their times stay exact multiples of the step; the small
    // tolerance lets a 1/60 s frame sequence land on a step boundary despite rounding.
    const double owed = mTime / mFixedDeltaTime + 1e-6;
    return static_cast<int>(std::max<int64_t>(0, static_cast<int64_t>(std::floor(owed)) - mFixedStepsDone));
}

void Time::BeginFixedStep() {
    ++mFixedStepsDone;
    mFixedTime = static_cast<double>(mFixedStepsDone) * mFixedDeltaTime;
    mInFixedStep = true;
}

void Time::EndFixedStep() {
    mInFixedStep = false;
}

} // namespace engine
