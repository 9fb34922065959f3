// match/Fighters.h: small facts and helpers that every part of the match controller uses on fighters.
#pragma once

#include "engine/physics.h"
#include "engine/scene.h"

#include <glm/glm.hpp>

namespace fighters {

// Below this height a fighter has fallen off the arena.
inline constexpr float kFallHeight = -1.5f;
// Every fighter starts a match at this scale and mass.
inline const glm::vec3 kStartScale(3.0f);
inline constexpr float kStartMass = 2.0f;

template <class T>
T* On(const engine::Ref<engine::GameObject>& object) {
    return object ? object->GetComponent<T>() : nullptr;
}

inline void SetVelocity(engine::GameObject* object, const glm::vec3& velocity) {
    if (auto* body = object ? object->GetComponent<engine::Rigidbody>() : nullptr) {
        body->SetVelocity(velocity);
    }
}

} // namespace fighters
