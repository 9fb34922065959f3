// engine/math.h: the world's axes and the few vector and rotation helpers the game speaks in.
//
// Axes: x right, y up, z forward (a left-handed frame, as the game's numbers assume: a camera "up and
// back" of the player sits at +y, -z and looks down a positive pitch). Quaternion arithmetic is the same
// in either frame, so glm's quaternions serve as they are; only drawing must use the left-handed view
// (the renderer does). Angles are degrees at this interface.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
inline const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Rotation by Euler angles in degrees: roll about z, then pitch about x, then yaw about y.
glm::quat Euler(float pitchDegrees, float yawDegrees, float rollDegrees);
inline glm::quat Euler(const glm::vec3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}
// The inverse of Euler, each angle in [0, 360).
glm::vec3 EulerAngles(const glm::quat& rotation);
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// The rotation whose forward axis is `forward` and whose up axis is as near `up` as possible;
// identity for a zero direction.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);
// Normalized linear interpolation; t is clamped to 0..1.
glm::quat Lerp(const glm::quat& from, const glm::quat& to, float t);
// Spherical interpolation along the shorter arc; t is clamped to 0..1.
glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t);
// Angle between two directions in degrees, 0..180; 0 when either is zero.
float Angle(const glm::vec3& from, const glm::vec3& to);
// `current` moved toward `target` by at most maxDistance, never beyond it.
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
// A unit vector, or zero for a vector too short to have a direction.
glm::vec3 Normalized(const glm::vec3& v);
float Clamp01(float value);

} // namespace engine
