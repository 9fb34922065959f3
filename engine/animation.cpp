// engine/animation.cpp: procedural motions and the Animator's states, triggers and clock.
#include "engine/animation.h"

#include "engine/log.h"
#include "engine/scene_runtime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
// Moves objects by formula: the motions functions return closures that turn seconds into a
// PoseDelta, and the Animator plays one such Motion per named state, laying its delta over the
// rest pose taken in Awake. Each Update first takes at most one transition whose trigger is set,
// then advances the clock, hands over to a following state when a one-shot has ended, and writes
// the pose. States added before Awake let the first of them start by itself; otherwise Play or a
// transition has to choose one.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Phase in radians, one full turn per period; the floor on the period keeps a zero from dividing.
float Cycle(float seconds, float period) {
    return kTwoPi * seconds / std::max(period, 1e-4f);
}

// 0 → 1 → 0 as a smooth bump over t in 0..1.
float Bump(float t) {
    return std::sin(std::numbers::pi_v<float> * std::clamp(t, 0.0f, 1.0f));
}
} // namespace

namespace motions {

Motion Still() {
    return [](float) { return PoseDelta{}; };
}

Motion Bob(float height, float periodSeconds) {
    return [=](float seconds) {
        PoseDelta delta;
        // Starts at rest and rises from there: height 0.4 with a period of 2 s gives 0 at the
        // start, 0.2 at 0.5 s and 0.4 at 1 s.
        delta.offset.y = height * 0.5f * (1.0f - std::cos(Cycle(seconds, periodSeconds)));
        return delta;
    };
}

Motion Spin(const glm::vec3& axis, float degreesPerSecond) {
    return [=](float seconds) {
        PoseDelta delta;
        // The angle is wrapped to stay small however long it runs: 90 degrees per second after 5 s
        // is 450, applied as 90.
        delta.rotation = AngleAxis(std::fmod(degreesPerSecond * seconds, 360.0f), axis);
        return delta;
    };
}

Motion Pulse(float amount, float periodSeconds) {
    return [=](float seconds) {
        PoseDelta delta;
        delta.scale = glm::vec3(1.0f + amount * 0.5f * (1.0f - std::cos(Cycle(seconds, periodSeconds))));
        return delta;
    };
}

Motion Jump(float height, float seconds, float spins) {
    return [=](float time) {
        // Thirds of the move: crouch (0..0.2), flight (0.2..0.8), landing squash (0.8..1).
        const float t = std::clamp(time / std::max(seconds, 1e-4f), 0.0f, 1.0f);
        PoseDelta delta;
        if (t < 0.2f) {
            // Bump is zero at both ends of each part, so the scale is back at 1 where crouch,
            // flight and landing meet. At its deepest, the crouch is 0.85 high and 1.075 wide.
            const float squash = 0.15f * Bump(t / 0.2f);
            delta.scale = glm::vec3(1.0f + squash * 0.5f, 1.0f - squash, 1.0f + squash * 0.5f);
        } else if (t < 0.8f) {
            const float flight = (t - 0.2f) / 0.6f;
            // A parabola that is 0 at take-off and landing and reaches `height` at flight 0.5.
            delta.offset.y = height * 4.0f * flight * (1.0f - flight);
            const float turn = flight * flight * (3.0f - 2.0f * flight); // eases in and out of the turn
            // The landing part sets no rotation, so `spins` should be a whole number or the turn
            // snaps back at touchdown.
            delta.rotation = AngleAxis(360.0f * spins * turn, kUp);
            const float stretch = 0.08f * Bump(flight);
            delta.scale = glm::vec3(1.0f - stretch * 0.5f, 1.0f + stretch, 1.0f - stretch * 0.5f);
        } else {
            const float squash = 0.12f * Bump((t - 0.8f) / 0.2f);
            delta.scale = glm::vec3(1.0f + squash * 0.5f, 1.0f - squash, 1.0f + squash * 0.5f);
        }
        return delta;
    };
}

Motion PopIn(float seconds, float overshoot) {
    return [=](float time) {
        const float t = std::clamp(time / std::max(seconds, 1e-4f), 0.0f, 1.0f);
        // Rises past 1 by `overshoot` at 70 % of the way, then settles.
        const float s =
            t < 0.7f ? (1.0f + overshoot) * std::sin(t / 0.7f * std::numbers::pi_v<float> * 0.5f)
                     : 1.0f + overshoot * std::cos((t - 0.7f) / 0.3f * std::numbers::pi_v<float> * 0.5f);
        PoseDelta delta;
        // With an overshoot of 0.2 the scale is 0 at the start, 1.2 at t = 0.7, where both
        // formulas agree, and 1 at the end.
        delta.scale = glm::vec3(s);
        return delta;
    };
}

Motion Sway(float degrees, float periodSeconds) {
    return [=](float seconds) {
        PoseDelta delta;
        delta.rotation = AngleAxis(degrees * std::sin(Cycle(seconds, periodSeconds)), kForward);
        return delta;
    };
}

Motion Combine(std::initializer_list<Motion> parts) {
    // Copied, because the initializer list's elements do not outlive the call while the closure
    // does.
    std::vector<Motion> all(parts);
    return [all = std::move(all)](float seconds) {
        PoseDelta total;
        for (const Motion& part : all) {
            const PoseDelta delta = part(seconds);
            total.offset += delta.offset;
            // Offsets add and scales multiply in any order, but rotations about different axes
            // depend on the order of the parts.
            total.rotation = total.rotation * delta.rotation;
            total.scale *= delta.scale;
        }
        return total;
    };
}

} // namespace motions

Animator& Animator::AddState(std::string name, Motion motion, float lengthSeconds, bool loop,
                             std::string next) {
    // The minimum length keeps normalizedTime from dividing by zero.
    State state{std::move(name), std::move(motion), std::max(lengthSeconds, 1e-4f), loop, std::move(next)};
    // The current state's name is copied on each change of state: room for the longest from the start.
    mCurrent.reserve(state.name.size());
    // A state added again under the same name replaces the old one in its place, so the starting
    // state stays first.
    const auto existing =
        std::find_if(mStates.begin(), mStates.end(), [&](const State& s) { return s.name == state.name; });
    if (existing != mStates.end()) {
        *existing = std::move(state);
    } else {
        mStates.push_back(std::move(state));
    }
    return *this;
}

Animator& Animator::AddTransition(std::string from, std::string trigger, std::string to) {
    if (!FindTrigger(trigger)) {
        // Copies the name, since the transition below moves it away.
        mTriggers.push_back(Trigger{trigger, false});
    }
    mTransitions.push_back(Transition{std::move(from), std::move(trigger), std::move(to)});
    return *this;
}

const Animator::State* Animator::FindState(std::string_view name) const {
    const auto found =
        std::find_if(mStates.begin(), mStates.end(), [&](const State& s) { return s.name == name; });
    return found == mStates.end() ? nullptr : &*found;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    const State* found = FindState(state);
    if (!found) {
        Log::Line("Animator.Play: state \"", state, "\" could not be found on ", gameObject().name);
        return;
    }
    mCurrent = found->name;
    // Half of a 2 s state starts at 1 s; negative values count as 0.
    mTime = std::max(normalizedTime, 0.0f) * found->lengthSeconds;
    Apply(*found);
}

Animator::Trigger* Animator::FindTrigger(std::string_view name) {
    const auto found =
        std::find_if(mTriggers.begin(), mTriggers.end(), [&](const Trigger& t) { return t.name == name; });
    return found == mTriggers.end() ? nullptr : &*found;
}

void Animator::SetTrigger(std::string_view name) {
    if (Trigger* trigger = FindTrigger(name)) {
        trigger->set = true;
    } else {
        // A trigger no transition knows yet is remembered, and stays set until a transition takes
        // it or it is reset.
        mTriggers.push_back(Trigger{std::string(name), true});
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (Trigger* trigger = FindTrigger(name)) {
        trigger->set = false;
    }
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::any_of(mTriggers.begin(), mTriggers.end(),
                       [&](const Trigger& t) { return t.set && t.name == name; });
}

float Animator::normalizedTime() const {
    const State* state = FindState(mCurrent);
    // A looping state's clock is not wrapped, so this passes 1: 3 s into a 2 s loop gives 1.5.
    return state ? mTime / state->lengthSeconds : 0.0f;
}

void Animator::CaptureRestPose() {
    const Transform& t = transform();
    // The present pose becomes the rest pose, so no delta counts as applied.
    mApplied = PoseDelta{};
    mRestPosition = t.localPosition();
    mRestRotation = t.localRotation();
    mRestScale = t.localScale();
}

void Animator::Awake() {
    CaptureRestPose();
    // A state chosen by Play before Awake is kept.
    if (mCurrent.empty() && !mStates.empty()) {
        mCurrent = mStates.front().name;
        mTime = 0.0f;
    }
}

void Animator::TakeTriggers() {
    for (const Transition& transition : mTransitions) {
        if ((transition.from.empty() || transition.from == mCurrent) && IsTriggerSet(transition.trigger)) {
            // The first match in order of adding wins and uses up its trigger, even if the target
            // state does not exist. Other set triggers wait for a later Update.
            ResetTrigger(transition.trigger);
            Play(transition.to);
            return;
        }
    }
}

void Animator::Update() {
    TakeTriggers();
    const State* state = FindState(mCurrent);
    if (!state) {
        return;
    }
    const Time& clock = runtime().time;
    mTime += (unscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime()) * speed;
    if (!state->loop && mTime >= state->lengthSeconds) {
        if (!state->next.empty() && FindState(state->next)) {
            // The overrun carries on into the next state: a 1 s state at 1.03 s starts its
            // follower at 0.03 s, so chains do not drift.
            const float over = mTime - state->lengthSeconds;
            Apply(*state); // the last pose first, so a chained state starts from a finished one
            mCurrent = state->next;
            mTime = over;
            state = FindState(mCurrent);
        } else {
            // With nothing to follow, the clock stops at the end and the last pose is held.
            mTime = state->lengthSeconds;
        }
    }
    Apply(*state);
}

void Animator::Apply(const State& state) {
    if (!state.motion) {
        return;
    }
    // A looping state hands its motion the running clock, so the motion must repeat by itself, as
    // Bob or Sway do; Jump and PopIn would stay at their end.
    const float seconds = state.loop ? mTime : std::min(mTime, state.lengthSeconds);
    const PoseDelta delta = state.motion(seconds);
    // Only what the motion moves is written, so a pulsing button leaves its position to the UI layout.
    Transform& t = transform();
    if (delta.offset != mApplied.offset) {
        t.SetLocalPosition(mRestPosition + delta.offset);
    }
    if (delta.rotation != mApplied.rotation) {
        t.SetLocalRotation(mRestRotation * delta.rotation);
    }
    if (delta.scale != mApplied.scale) {
        t.SetLocalScale(mRestScale * delta.scale);
    }
    // Stored after the comparisons above, which need the previous delta; that is also how a part
    // returning to zero is written back to rest once.
    mApplied = delta;
}

void Animator::Fields(FieldWriter& out) const {
    out.Field("enabled", enabled());
    out.Field("state", mCurrent);
    out.Field("speed", speed);
}

} // namespace engine
