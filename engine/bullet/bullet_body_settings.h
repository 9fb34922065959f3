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

} // namespace engine::bullet
