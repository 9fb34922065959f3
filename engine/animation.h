// engine/animation.h: the Animator: named states, each a procedural motion of the object it sits on.
//
// Sections: Motions · Animator.
//
// A state is a Motion (a function of the seconds spent in the state that returns an offset from the rest
// pose) with a length, a loop flag and, for a state that ends, the state that follows. The rest pose is the
// object's local pose when the Animator wakes (CaptureRestPose takes it again). Each Update the current
// state's time advances by deltaTime × speed (unscaled time if `unscaledTime`), and the object's local
// pose becomes rest + offset. Speed 0 holds the pose; a disabled Animator stops where it is. Only the
// parts a motion moves are written: on UI objects, where the layout owns positions, animate scale and
// rotation.
//
//   auto& anim = model.AddComponent<Animator>();
//   anim.AddState("Idle", motions::Bob(0.1f, 1.2f));
//   anim.AddState("Level_Up", motions::Jump(2.0f, 0.9f, 1.0f), 0.9f, false, "Idle");
//   anim.AddTransition("", "win", "Level_Up");    // from any state
//   anim.Play("Level_Up");                         // restarts from the beginning
//   anim.SetTrigger("win");                        // taken by the next Update that has a transition for it
//
// The first state added is the default, entered when the Animator wakes. Playing a state that does not
// exist logs a line and changes nothing.
#pragma once

#include "engine/math.h"
#include "engine/scene.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// -------------------------------------------------------------------------------------------- Motions

// An offset from the rest pose: position added, rotation applied after the rest rotation, scale multiplied.
struct PoseDelta {
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

using Motion = std::function<PoseDelta(float seconds)>;

namespace motions {
// The rest pose.
Motion Still();
// Up and down by `height` (a sine, starting at rest) once per period.
Motion Bob(float height = 0.25f, float periodSeconds = 1.0f);
// Turning about a local axis.
Motion Spin(const glm::vec3& axis = kUp, float degreesPerSecond = 180.0f);
// Uniform scale swelling to 1 + amount and back, once per period.
Motion Pulse(float amount = 0.1f, float periodSeconds = 0.8f);
// The level-up jump: a crouch, a leap of `height` turning `spins` times about up, a squash on landing,
// all within `seconds`.
Motion Jump(float height = 1.5f, float seconds = 0.9f, float spins = 1.0f);
// Scale from 0 to an overshoot and settling at 1 within `seconds` (a medal or a badge appearing).
Motion PopIn(float seconds = 0.5f, float overshoot = 0.2f);
// Side to side about the forward axis by ±degrees, once per period (a wobble, a run cycle's sway).
Motion Sway(float degrees = 8.0f, float periodSeconds = 0.5f);
// All of them at once: offsets add, rotations and scales multiply.
Motion Combine(std::initializer_list<Motion> parts);
} // namespace motions

// ------------------------------------------------------------------------------------------- Animator

class Animator : public Component {
public:
    struct State {
        std::string name;
        Motion motion;
        float lengthSeconds = 1.0f;
        bool loop = true;
        std::string next; // for a state that ends: the state after it (empty: hold the last pose)
    };

    float speed = 1.0f;
    bool unscaledTime = false;

    // Adds or replaces a state. Returns *this for chaining.
    Animator& AddState(std::string name, Motion motion, float lengthSeconds = 1.0f, bool loop = true,
                       std::string next = {});
    // When `trigger` is set while in state `from` ("" for any state), the Animator plays `to`.
    Animator& AddTransition(std::string from, std::string trigger, std::string to);
    bool HasState(std::string_view name) const { return FindState(name) != nullptr; }

    // Enters a state from its start (or at a fraction of its length), even if it is the current one.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Empty before any state is entered.
    const std::string& currentState() const { return mCurrent; }
    bool IsInState(std::string_view name) const { return mCurrent == name; }
    float stateTime() const { return mTime; }
    // Time in the state over its length: runs past 1 while a looping state repeats.
    float normalizedTime() const;

    // Takes the object's current local pose as the pose motions are offsets from.
    void CaptureRestPose();

    void Fields(FieldWriter& out) const override;

protected:
    void Awake() override;
    void Update() override;

private:
    struct Transition {
        std::string from;
        std::string trigger;
        std::string to;
    };
    const State* FindState(std::string_view name) const;
    void TakeTriggers();
    void Apply(const State& state);

    std::vector<State> mStates;
    // A trigger's name stays listed once seen (a transition's from the start), its flag set and cleared,
    // so setting a trigger on an event allocates nothing.
    struct Trigger {
        std::string name;
        bool set = false;
    };
    Trigger* FindTrigger(std::string_view name);

    std::vector<Transition> mTransitions;
    std::vector<Trigger> mTriggers;
    std::string mCurrent;
    float mTime = 0.0f;
    glm::vec3 mRestPosition{0.0f};
    glm::quat mRestRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 mRestScale{1.0f};
    PoseDelta mApplied; // what the transform holds beyond the rest pose
};

} // namespace engine
