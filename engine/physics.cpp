// engine/physics.cpp: the physics components' settings and reflection (the parts that talk to the world are
// in engine/bullet/bullet_facility.cpp).
#include "engine/physics.h"

#include <algorithm>

namespace engine {

namespace {
// Mass is never zero: a dynamic body needs an inverse mass.
constexpr float kMinimumMass = 1e-7f;
} // namespace

// ------------------------------------------------------------------------------------- Queries' results

Rigidbody* RaycastHit::rigidbody() const {
    // Null both when there is no collider and when the collider hit has no enabled body.
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

GameObject& Collision::gameObject() const {
    return mCollider->gameObject();
}
Transform& Collision::transform() const {
    return mCollider->transform();
}

// --------------------------------------------------------------------------------------------- Colliders

void Collider::SetIsTrigger(bool trigger) {
    // Only a real change reaches ShapeChanged, so writing the same value every frame costs no
    // rebuild. The other shape setters, apart from SetMesh, keep the same rule.
    if (trigger != mIsTrigger) {
        mIsTrigger = trigger;
        ShapeChanged();
    }
}

void Collider::SetCenter(const glm::vec3& center) {
    if (center != mCenter) {
        mCenter = center;
        ShapeChanged();
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    // Looked up on every call rather than cached, so adding, disabling or enabling a body shows in
    // the very next answer.
    Rigidbody* body = GetComponent<Rigidbody>();
    return body && body->enabled() ? body : nullptr;
}

void Collider::Fields(FieldWriter& out) const {
    out.Field("isTrigger", mIsTrigger);
    out.Field("center", mCenter);
}

void BoxCollider::SetSize(const glm::vec3& size) {
    if (size != mSize) {
        mSize = size;
        ShapeChanged();
    }
}

void BoxCollider::Fields(FieldWriter& out) const {
    // The base fields come first, so each shape lists isTrigger and center ahead of its own
    // values.
    Collider::Fields(out);
    out.Field("size", mSize);
}

void SphereCollider::SetRadius(float radius) {
    if (radius != mRadius) {
        mRadius = radius;
        ShapeChanged();
    }
}

void SphereCollider::Fields(FieldWriter& out) const {
    Collider::Fields(out);
    out.Field("radius", mRadius);
}

void CapsuleCollider::SetRadius(float radius) {
    if (radius != mRadius) {
        mRadius = radius;
        ShapeChanged();
    }
}

void CapsuleCollider::SetHeight(float height) {
    if (height != mHeight) {
        mHeight = height;
        ShapeChanged();
    }
}

void CapsuleCollider::SetDirection(Axis direction) {
    if (direction != mDirection) {
        mDirection = direction;
        ShapeChanged();
    }
}

void CapsuleCollider::Fields(FieldWriter& out) const {
    Collider::Fields(out);
    out.Field("radius", mRadius);
    out.Field("height", mHeight);
    out.Field("direction", mDirection);
}

void MeshCollider::SetMesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices) {
    // Both arrays are copied, so the caller may free its buffers afterwards. There is no
    // comparison with the old mesh: every call asks for a rebuild, even with equal data.
    mVertices.assign(vertices.begin(), vertices.end());
    mIndices.assign(indices.begin(), indices.end());
    ShapeChanged();
}

void MeshCollider::Fields(FieldWriter& out) const {
    Collider::Fields(out);
    out.Field("triangleCount", mIndices.size() / 3);
}

// -------------------------------------------------------------------------------------------- Rigidbody

void Rigidbody::SetMass(float mass) {
    // Zero and negative masses become the minimum, which keeps the division in AddForce finite.
    mMass = std::max(mass, kMinimumMass);
    SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
    // A negative drag would speed the body up: -10 at a step of 0.02 s would multiply the velocity
    // by 1 / (1 - 0.2) = 1.25 each step.
    mDrag = std::max(drag, 0.0f);
    SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
    mAngularDrag = std::max(drag, 0.0f);
    SettingsChanged();
}

void Rigidbody::SetFloorDrag(float drag) {
    mFloorDrag = std::max(drag, 0.0f);
    SettingsChanged();
}

void Rigidbody::SetFloorVelocity(const glm::vec3& velocity) {
    // The vertical part is dropped on entry, so (3, 5, -2) is stored, and read back, as (3, 0,
    // -2).
    mFloorVelocity = glm::vec3(velocity.x, 0.0f, velocity.z);
}

void Rigidbody::SetUseGravity(bool use) {
    mUseGravity = use;
    SettingsChanged();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    mConstraints = constraints;
    SettingsChanged();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    // The push is dropped, not saved: it does not act later if the body becomes dynamic.
    if (mIsKinematic) {
        return;
    }
    // Forces (N) act through the next step; velocity changes (m/s) are added at its start.
    glm::vec3 stepForce(0.0f);
    glm::vec3 velocityChange(0.0f);
    // For a value of 10 on a 2 kg body with a 0.02 s step: Force adds 10 × 0.02 / 2 = 0.1 m/s,
    // Acceleration 0.2, Impulse 10 / 2 = 5, VelocityChange 10.
    switch (mode) {
    case ForceMode::Force:
        stepForce = force;
        break;
    case ForceMode::Acceleration:
        // Multiplied by the mass so that the step's division by it cancels, leaving the same
        // acceleration for light and heavy bodies.
        stepForce = force * mMass;
        break;
    case ForceMode::Impulse:
        velocityChange = force / mMass;
        break;
    case ForceMode::VelocityChange:
        velocityChange = force;
        break;
    }
    Push(stepForce, velocityChange);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    // A later call replaces the target; moves do not add up. Position and rotation have separate
    // flags, so either can be requested without the other.
    mMovePosition = position;
    mHasMovePosition = true;
    MoveRequested();
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    // Brought to unit length because only a unit quaternion is a pure rotation, and products of
    // many rotations drift away from it.
    mMoveRotation = glm::normalize(rotation);
    mHasMoveRotation = true;
    MoveRequested();
}

void Rigidbody::Fields(FieldWriter& out) const {
    out.Field("mass", mMass);
    // Read through the accessors, since mVelocity and mAngularVelocity hold the motion only while
    // the body is out of the world.
    out.Field("velocity", velocity());
    out.Field("angularVelocity", angularVelocity());
    out.Field("drag", mDrag);
    out.Field("angularDrag", mAngularDrag);
    out.Field("floorDrag", mFloorDrag);
    out.Field("floorVelocity", mFloorVelocity);
    out.Field("useGravity", mUseGravity);
    out.Field("isKinematic", mIsKinematic);
    out.Field("constraints", mConstraints);
}

} // namespace engine
