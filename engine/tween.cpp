// engine/tween.cpp: eases, tween slots and their per-frame advance.
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kMaxRunsPerFrame = 64; // a run shorter than a frame still advances, but never without end

// Four pieces of one parabola, joined where they reach 1. Since n is d squared, the first piece
// hits exactly 1 at t = 1/d; the second dips to 0.75 at t = 1.5/d and is back at 1 at 2/d.
// Changing n or d alone opens jumps between the pieces.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) {
        return n * t * t;
    }
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
} // namespace

float Evaluate(Ease ease, float t) {
    // Callers may pass a fraction slightly outside the range; the clamp covers the input only. The
    // result can still leave 0..1: InBack at t = 0.5 gives about -0.088, so targets are briefly
    // extrapolated past their ends.
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float c1 = 1.70158f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic:
        return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::InSine:
        return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine:
        return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InBack:
        return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
        return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
    case Ease::OutElastic:
        // The ends are returned directly because the formula misses 1: at t = 1 it gives about
        // 1.0005, which would leave a finished tween slightly off its target.
        if (t <= 0.0f || t >= 1.0f) {
            return t;
        }
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::Shake:
        // An exact 0 at the end matters, as the sine of a rounded 2π is not quite 0 and a looping
        // rotation would keep the remainder.
        return t >= 1.0f ? 0.0f : std::sin(2.0f * kPi * t);
    case Ease::Punch:
        if (t >= 1.0f) {
            return 0.0f;
        }
        // The first peak, 1 at t = 0.125, is undamped; decay counts from there. At t = 0.375 the
        // swing is -1 times exp(-1), about -0.37.
        return std::sin(4.0f * kPi * t) * std::exp(-4.0f * std::max(t - 0.125f, 0.0f));
    }
    return t;
}

// -------------------------------------------------------------------------------------------- Tween

Tween& Tween::SetEase(Ease ease) {
    if (auto* state = mOwner ? mOwner->Live(*this) : nullptr) {
        state->ease = ease;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // The delay is counted down before the tween advances, whether or not it has started, so
    // setting one on a running tween pauses it for that long.
    if (auto* state = mOwner ? mOwner->Live(*this) : nullptr) {
        state->delay = std::max(seconds, 0.0f);
    }
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto* state = mOwner ? mOwner->Live(*this) : nullptr) {
        // Any negative count becomes -1, the endless marker, and 0 is raised to 1: a live tween
        // has at least one run left.
        state->loops = count < 0 ? -1 : std::max(count, 1);
        state->loopType = type;
    }
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore) {
    if (auto* state = mOwner ? mOwner->Live(*this) : nullptr) {
        state->ignoreTimeScale = ignore;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> done) {
    if (auto* state = mOwner ? mOwner->Live(*this) : nullptr) {
        state->onComplete = std::move(done);
    }
    return *this;
}

void Tween::Kill() {
    if (mOwner && mOwner->Live(*this)) {
        mOwner->End(mSlot);
    }
}

bool Tween::isActive() const {
    return mOwner && mOwner->Live(*this);
}

// ------------------------------------------------------------------------------------------- Tweens

Tweens::Tweens(SceneRuntime& runtime)
    : mRuntime(runtime) {
    mStates.reserve(64);
    runtime.AddHooks(*this, kOrder);
}

Tweens::~Tweens() {
    mRuntime.RemoveHooks(*this);
}

Tween Tweens::Start(State state) {
    uint32_t slot;
    if (!mFree.empty()) {
        slot = mFree.back();
        mFree.pop_back();
    } else {
        slot = static_cast<uint32_t>(mStates.size());
        mStates.emplace_back();
    }
    // The generation is raised from the slot's previous one before the new state overwrites it.
    // Handles to the earlier tween in this slot then stop matching in Live.
    state.generation = mStates[slot].generation + 1;
    state.alive = true;
    // AfterUpdate divides by this length and subtracts it per run, so zero or negative durations
    // are raised to a tiny positive one.
    state.seconds = std::max(state.seconds, 1e-4f);
    mStates[slot] = std::move(state);
    ++mActive;
    return Tween(this, slot, mStates[slot].generation);
}

Tweens::State* Tweens::Live(const Tween& tween) {
    if (tween.mSlot >= mStates.size()) {
        return nullptr;
    }
    // The returned pointer goes stale when Start grows mStates, so fetch it again after running a
    // callback.
    State& state = mStates[tween.mSlot];
    return state.alive && state.generation == tween.mGeneration ? &state : nullptr;
}

const Tweens::State* Tweens::Live(const Tween& tween) const {
    return const_cast<Tweens*>(this)->Live(tween);
}

void Tweens::End(uint32_t slot) {
    State& state = mStates[slot];
    if (!state.alive) {
        return;
    }
    // Dropping the reference and both callbacks here frees whatever they captured at once instead
    // of when the slot is reused. The alive check above keeps a slot from entering the free list
    // twice.
    state.alive = false;
    state.object.Reset();
    state.onUpdate = nullptr;
    state.onComplete = nullptr;
    mFree.push_back(slot);
    --mActive;
}

Tween Tweens::RotateAround(GameObject& object, const glm::vec3& localAxis, float degrees, float seconds) {
    State state;
    state.kind = Kind::Rotate;
    state.object = &object;
    state.hasOwner = true;
    state.axis = localAxis;
    state.amount = degrees;
    state.seconds = seconds;
    return Start(std::move(state));
}

Tween Tweens::MoveLocal(GameObject& object, const glm::vec3& to, float seconds) {
    State state;
    state.kind = Kind::MoveLocal;
    state.object = &object;
    state.hasOwner = true;
    state.to = to;
    state.seconds = seconds;
    return Start(std::move(state));
}

Tween Tweens::ScaleTo(GameObject& object, const glm::vec3& to, float seconds) {
    State state;
    state.kind = Kind::Scale;
    state.object = &object;
    state.hasOwner = true;
    state.to = to;
    state.seconds = seconds;
    return Start(std::move(state));
}

Tween Tweens::Value(float from, float to, float seconds, std::function<void(float)> onUpdate,
                    GameObject* owner) {
    State state;
    state.kind = Kind::Value;
    state.object = owner;
    // Remembering that an owner was given lets Apply tell a destroyed owner, which ends the tween,
    // from a tween made without one.
    state.hasOwner = owner != nullptr;
    state.from = glm::vec3(from);
    state.to = glm::vec3(to);
    state.seconds = seconds;
    state.onUpdate = std::move(onUpdate);
    return Start(std::move(state));
}

void Tweens::Kill(const GameObject& object) {
    for (uint32_t slot = 0; slot < mStates.size(); ++slot) {
        if (mStates[slot].alive && mStates[slot].object.Get() == &object) {
            End(slot);
        }
    }
}

bool Tweens::Apply(State& state, float progress) {
    GameObject* object = state.object.Get();
    if (state.hasOwner && !object) {
        return false;
    }
    switch (state.kind) {
    case Kind::Rotate: {
        const float angle = state.amount * progress;
        // Only the difference from the last angle is turned. With 90 degrees and 45 applied,
        // progress 0.6 turns 9 more. The applied angle carries over between runs, so a Restart
        // loop at 90 whose next progress is 0.1 turns by -81.
        object->transform().Rotate(state.axis, angle - state.applied);
        state.applied = angle;
        break;
    }
    case Kind::MoveLocal:
        object->transform().SetLocalPosition(glm::mix(state.from, state.to, progress));
        break;
    case Kind::Scale:
        object->transform().SetLocalScale(glm::mix(state.from, state.to, progress));
        break;
    case Kind::Value:
        // The callback may start tweens (and so move mStates); the caller re-reads its state after this.
        if (state.onUpdate) {
            // The copy keeps the function alive while it runs: a callback that kills its own tween
            // makes End clear the stored one.
            const std::function<void(float)> update = state.onUpdate;
            update(glm::mix(state.from.x, state.to.x, progress));
        }
        break;
    }
    return true;
}

void Tweens::AfterUpdate() {
    const Time& clock = mRuntime.time;
    const size_t count = mStates.size(); // tweens started during this pass wait for the next frame
    for (uint32_t slot = 0; slot < count; ++slot) {
        if (!mStates[slot].alive) {
            continue;
        }
        // Slot and generation together identify this tween for the rest of the pass. A callback
        // can end it and start another in the same slot, or move the whole vector, so the state is
        // looked up again instead of being held.
        const uint32_t generation = mStates[slot].generation;
        const auto live = [&]() -> State* {
            State& s = mStates[slot];
            return s.alive && s.generation == generation ? &s : nullptr;
        };
        State* state = live();
        float dt = state->ignoreTimeScale ? clock.unscaledDeltaTime() : clock.deltaTime();
        if (state->delay > 0.0f) {
            state->delay -= dt;
            if (state->delay > 0.0f) {
                continue;
            }
            // Time beyond the delay goes to the tween: with 0.05 left and a frame of 0.08, the
            // first run begins 0.03 in.
            dt = -state->delay;
            state->delay = 0.0f;
        }
        if (!state->started) {
            state->started = true;
            // The start position or scale is read when the delay is over, not when the tween was
            // made, so changes made during the delay are respected.
            if (GameObject* object = state->object.Get()) {
                if (state->kind == Kind::MoveLocal) {
                    state->from = object->transform().localPosition();
                } else if (state->kind == Kind::Scale) {
                    state->from = object->transform().localScale();
                }
            }
        }
        state->elapsed += dt;
        // A long frame can cover several runs, and each is applied up to its end before the next
        // begins. Time left when the cap is reached stays in elapsed for the next frame.
        for (int runs = 0; runs < kMaxRunsPerFrame; ++runs) {
            const float t = std::min(state->elapsed / state->seconds, 1.0f);
            const bool backwards = state->loopType == LoopType::PingPong && state->run % 2 == 1;
            if (!Apply(*state, Evaluate(state->ease, backwards ? 1.0f - t : t))) {
                End(slot);
                break;
            }
            if (!(state = live())) {
                break; // killed by its own callback
            }
            if (state->elapsed < state->seconds) {
                break;
            }
            if (state->loops == 1) {
                // The callback is taken out before End clears it, and the tween is ended before
                // the call. The callback therefore sees an inactive handle and may start new
                // tweens; nothing reads the state afterwards.
                const std::function<void()> done = std::move(state->onComplete);
                End(slot);
                if (done) {
                    done();
                }
                break;
            }
            if (state->loops > 0) {
                --state->loops;
            }
            // Subtracting the length keeps the overshoot, so loops do not drift with the frame
            // rate: 0.27 elapsed in a 0.25 run starts the next at 0.02. The run counter's parity
            // is what makes PingPong turn round.
            state->elapsed -= state->seconds;
            ++state->run;
        }
    }
}

void Tweens::SceneUnloaded() {
    for (uint32_t slot = 0; slot < mStates.size(); ++slot) {
        const State& state = mStates[slot];
        if (state.alive && (!state.object || !state.object->isPersistent())) {
            End(slot);
        }
    }
}

} // namespace engine
