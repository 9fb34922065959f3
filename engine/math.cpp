// engine/math.cpp: rotation and vector helpers.
#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Builds, takes apart and blends rotations, and measures and moves vectors, converting between
// degrees and radians around the trigonometric calls. EulerAngles undoes the exact product that
// Euler composes, so the order and signs of the two must change together. Normalized answers zero
// for a vector too short to have a direction, and LookRotation relies on that to recognise a
// missing forward.
constexpr float kEpsilon = 1e-6f;

// fmod keeps the sign of its input, so -90 stays -90 and then becomes 270. A tiny negative such as
// -1e-6 rounds to exactly 360 when 360 is added; the last line turns that into 0.
float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    return wrapped >= 360.0f ? 0.0f : wrapped;
}
} // namespace

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), Normalized(axis));
}

glm::quat Euler(float pitchDegrees, float yawDegrees, float rollDegrees) {
    return AngleAxis(yawDegrees, kUp) * AngleAxis(pitchDegrees, kRight) * AngleAxis(rollDegrees, kForward);
}

glm::vec3 EulerAngles(const glm::quat& q) {
    // Decomposes yaw * pitch * roll; pitch from the forward axis' height, with the gimbal case handled.
    const glm::vec3 forward = q * kForward;
    const glm::vec3 up = q * kUp;
    // A pitch of 30 takes forward to y = -0.5, hence the minus sign. The clamp stops rounding from
    // pushing the value outside asin's domain, which would give NaN.
    const float pitch = std::asin(std::clamp(-forward.y, -1.0f, 1.0f));
    float yaw;
    float roll;
    if (std::abs(forward.y) < 0.9999f) {
        yaw = std::atan2(forward.x, forward.z);
        const glm::quat yawPitch = AngleAxis(glm::degrees(yaw), kUp) * AngleAxis(glm::degrees(pitch), kRight);
        // With yaw and pitch undone only the roll is left, and a roll r takes up to (-sin r, cos
        // r, 0).
        const glm::vec3 rollUp = glm::inverse(yawPitch) * up;
        roll = std::atan2(-rollUp.x, rollUp.y);
    } else {
        // Near vertical, yaw and roll turn about the same axis, so all of the turn is given to
        // yaw. Pitch leaves the right axis alone and yaw y takes it to (cos y, 0, -sin y).
        const glm::vec3 right = q * kRight;
        yaw = std::atan2(-right.z, right.x);
        roll = 0.0f;
    }
    return {WrapDegrees(glm::degrees(pitch)), WrapDegrees(glm::degrees(yaw)),
            WrapDegrees(glm::degrees(roll))};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const glm::vec3 f = Normalized(forward);
    if (f == glm::vec3(0.0f)) {
        return kIdentity;
    }
    glm::vec3 right = glm::cross(up, f);
    if (glm::dot(right, right) < kEpsilon) {
        // Looking straight along `up`: any right axis will do; keep a stable one.
        right = glm::cross(std::abs(f.x) < 0.9f ? kRight : kForward, f);
        // The second cross product turns the axis a quarter about f: for f straight up, the first
        // gives +z and this one +x.
        right = glm::cross(f, right);
    }
    right = glm::normalize(right);
    const glm::vec3 trueUp = glm::cross(f, right);
    const glm::mat3 basis(right, trueUp, f); // columns: the rotated x, y and z axes
    return glm::normalize(glm::quat_cast(basis));
}

glm::quat Lerp(const glm::quat& from, const glm::quat& to, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; a negative dot means the blend would go the long way round,
    // so the target is flipped.
    const glm::quat target = glm::dot(from, to) < 0.0f ? -to : to;
    return glm::normalize(glm::quat(from.w + (target.w - from.w) * t, from.x + (target.x - from.x) * t,
                                    from.y + (target.y - from.y) * t, from.z + (target.z - from.z) * t));
}

glm::quat Slerp(const glm::quat& from, const glm::quat& to, float t) {
    return glm::normalize(glm::slerp(from, glm::dot(from, to) < 0.0f ? -to : to, Clamp01(t)));
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
    const float lengths = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (lengths < kEpsilon) {
        return 0.0f;
    }
    return glm::degrees(std::acos(std::clamp(glm::dot(from, to) / lengths, -1.0f, 1.0f)));
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    const glm::vec3 delta = target - current;
    const float distance = glm::length(delta);
    // Returning `target` itself lands on it exactly, without rounding, and keeps a near-zero
    // distance out of the division. Otherwise, at distance 5 with maxDistance 2, the step is two
    // fifths of delta.
    if (distance <= maxDistance || distance < kEpsilon) {
        return target;
    }
    return current + delta / distance * maxDistance;
}

glm::vec3 Normalized(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

} // namespace engine
