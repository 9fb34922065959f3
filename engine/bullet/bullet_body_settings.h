// engine/bullet/bullet_body_settings.h: how a Rigidbody's freeze flags and drag become Bullet's factors and
// damping. Bullet's bodies and the water particles beside them take both from here, so that a particle
// moves as the same body would in Bullet.
#pragma once

#include "engine/physics.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace engine::bullet {

// 0 on a frozen axis, 1 on a free one: what a velocity is multiplied by.
inline glm::vec3 LinearFactor(RigidbodyConstraints constraints) {
    return glm::vec3(HasFlag(constraints, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                     HasFlag(constraints, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                     HasFlag(constraints, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}

inline glm::vec3 AngularFactor(RigidbodyConstraints constraints) {
    return glm::vec3(HasFlag(constraints, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                     HasFlag(constraints, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                     HasFlag(constraints, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

// Bullet damps by (1 - d)^dt per step; our drag multiplies by 1 / (1 + drag·dt).
inline float BulletDamping(float drag, float stepSeconds) {
    if (drag <= 0.0f) {
        return 0.0f;
    }
    return std::clamp(1.0f - std::pow(1.0f + drag * stepSeconds, -1.0f / stepSeconds), 0.0f, 1.0f);
}

// What the level part of a velocity keeps over one step of floor drag: our drag's 1 / (1 + drag·dt), applied
// by us before Bullet's step since Bullet damps all three axes alike and knows nothing of standing.
inline float FloorDragFactor(float drag, float stepSeconds) {
    return 1.0f / (1.0f + std::max(drag, 0.0f) * stepSeconds);
}

// A contact whose normal toward the body is within about 18 degrees of up holds the body up; a round body
// resting on a rim with its centre out past it touches at a steeper angle, and slips off.
inline constexpr float kStandingNormalY = 0.95f;

} // namespace engine::bullet
