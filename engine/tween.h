// engine/tween.h: tweens: a value driven from a start to an end over time through an ease.
//
// Sections: Eases · Tween (the handle) · Tweens (the facility).
//
//   auto& tweens = runtime.Get<Tweens>();
//   tweens.RotateAround(camera, kUp, 1.0f, 0.2f).SetEase(Ease::Shake).SetLoops(-1);
//   tweens.RotateAround(camera, kRight, 1.0f, 0.25f).SetEase(Ease::Shake).SetLoops(-1).SetDelay(0.05f);
//
// A tween starts after its delay, runs `seconds` (scaled game time unless SetIgnoreTimeScale), and ends;
// with loops it runs again: -1 forever, n for n runs in all. LoopType::Restart jumps back to the start for
// each run (the end is never played backwards), PingPong runs every second one in reverse. Eases map the
// run's fraction 0..1 to a progress; most end at 1, Shake and Punch end back at 0 (out and back, for a
// jolt: Shake goes 0 → 1 → -1 → 0).
//
// Tweens on objects change them in relative steps: RotateAround turns by the change in eased angle each
// frame, so it composes with whatever else turns the object, and a shake ends exactly where it began. A
// tween whose object is destroyed ends silently; a scene load ends every tween but those on objects kept
// across loads (ownerless Value tweens too, as their callbacks may reach into the old scene). Tweens advance
// in the AfterUpdate phase (after LateUpdate), before drawing.
#pragma once

#include "engine/scene.h"
#include "engine/scene_runtime.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// ------------------------------------------------------------------------------------------------ Eases

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    OutElastic,
    OutBounce,
    Shake, // sin(2πt): 0 → 1 → -1 → 0
    Punch  // a hit that rings out: 0 → 1, then decaying swings back to 0
};

// Progress at fraction t (clamped to 0..1).
float Evaluate(Ease ease, float t);

enum class LoopType : uint8_t { Restart, PingPong };

// ------------------------------------------------------------------------------------------------ Tween

class Tweens;

// A handle to a running tween; cheap to copy. Setters chain and do nothing once the tween has ended.
class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // -1 loops forever; n > 0 runs n times in all.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetIgnoreTimeScale(bool ignore = true);
    Tween& OnComplete(std::function<void()> done);
    // Stops where it is (no completion call).
    void Kill();
    bool isActive() const;

private:
    friend class Tweens;
    Tween(Tweens* owner, uint32_t slot, uint32_t generation)
        : mOwner(owner)
        , mSlot(slot)
        , mGeneration(generation) {}
    Tweens* mOwner = nullptr;
    uint32_t mSlot = 0;
    uint32_t mGeneration = 0;
};

// ----------------------------------------------------------------------------------------------- Tweens

class Tweens final : public Facility, public FrameHooks {
public:
    static constexpr int kOrder = 50;

    explicit Tweens(SceneRuntime& runtime);
    ~Tweens() override;

    // Turns the object about its own (local) axis by `degrees` over `seconds`.
    Tween RotateAround(GameObject& object, const glm::vec3& localAxis, float degrees, float seconds);
    // Moves the local position to `to`.
    Tween MoveLocal(GameObject& object, const glm::vec3& to, float seconds);
    // Scales the local scale to `to`.
    Tween ScaleTo(GameObject& object, const glm::vec3& to, float seconds);
    // Calls `onUpdate` with the value between `from` and `to`; with an owner it ends when the owner dies.
    Tween Value(float from, float to, float seconds, std::function<void(float)> onUpdate,
                GameObject* owner = nullptr);

    // Ends every tween on the object (no completion calls).
    void Kill(const GameObject& object);
    int activeCount() const { return mActive; }

private:
    friend class Tween;
    enum class Kind : uint8_t { Rotate, MoveLocal, Scale, Value };
    struct State {
        uint32_t generation = 0;
        bool alive = false;
        Kind kind = Kind::Value;
        Ref<GameObject> object;
        bool hasOwner = false;
        glm::vec3 axis{0.0f};
        glm::vec3 from{0.0f};
        glm::vec3 to{0.0f};
        float amount = 0.0f;  // rotation: degrees
        float applied = 0.0f; // rotation: degrees already turned in this run
        float seconds = 1.0f;
        float delay = 0.0f;
        float elapsed = 0.0f; // in the current run, after the delay
        int loops = 1;        // runs left including this one; -1 forever
        int run = 0;
        LoopType loopType = LoopType::Restart;
        Ease ease = Ease::Linear;
        bool ignoreTimeScale = false;
        bool started = false;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
    };

    Tween Start(State state);
    State* Live(const Tween& tween);
    const State* Live(const Tween& tween) const;
    void End(uint32_t slot);
    // Applies the eased progress of the state's current run; false if its object is gone.
    bool Apply(State& state, float progress);
    void AfterUpdate() override;
    void SceneUnloaded() override;

    SceneRuntime& mRuntime;
    std::vector<State> mStates;
    std::vector<uint32_t> mFree;
    int mActive = 0;
};

} // namespace engine
