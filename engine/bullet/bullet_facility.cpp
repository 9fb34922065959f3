// engine/bullet/bullet_facility.cpp: the physics components' and the world facility's side that talks to
// the Bullet backend.
#include "engine/assert.h"
#include "engine/bullet/bullet_world.h"
#include "engine/physics.h"

namespace engine {

// --------------------------------------------------------------------------------------------- Colliders

void Collider::OnEnable() {
    // The other methods read a null mWorld as "not yet enabled once". Nothing here clears it on
    // disable, so OnDestroy can still reach the backend from a disabled collider.
    mWorld = &runtime().Get<PhysicsWorld>();
    mWorld->mBackend->AddCollider(*this);
}

void Collider::OnDisable() {
    if (mWorld) {
        mWorld->mBackend->RemoveCollider(*this);
    }
}

void Collider::OnDestroy() {
    if (mWorld) {
        mWorld->mBackend->ColliderDestroyed(*this);
    }
}

void Collider::OnLayerChanged() {
    // A negative slot means the backend has no entry to update. The layer is read from the object
    // when an entry is made, so a change before that loses nothing.
    if (mWorld && mSlot >= 0) {
        mWorld->mBackend->ObjectChanged(gameObject());
    }
}

void Collider::ShapeChanged() {
    if (mWorld && mSlot >= 0) {
        mWorld->mBackend->ColliderShapeChanged(*this);
    }
}

// -------------------------------------------------------------------------------------------- Rigidbody

glm::vec3 Rigidbody::velocity() const {
    // Before the first OnEnable the component's own field answers. From then on the backend does,
    // because mWorld stays set even while the body is disabled.
    return mWorld ? mWorld->mBackend->Velocity(*this) : mVelocity;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (mWorld) {
        mWorld->mBackend->SetVelocity(*this, velocity);
    } else {
        // Kept in the component until the body enters the world; AddParticle, for one, starts a
        // particle from this field.
        mVelocity = velocity;
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    return mWorld ? mWorld->mBackend->AngularVelocity(*this) : mAngularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    if (mWorld) {
        mWorld->mBackend->SetAngularVelocity(*this, velocity);
    } else {
        mAngularVelocity = velocity;
    }
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == mIsKinematic) {
        return;
    }
    // Stored before the backend is told, so that whatever it rebuilds from the component sees the
    // new kind.
    mIsKinematic = kinematic;
    if (mWorld && mSlot >= 0) {
        mWorld->mBackend->ObjectChanged(gameObject()); // a different kind of Bullet body, or none
    }
}

void Rigidbody::SettingsChanged() {
    if (mWorld) {
        mWorld->mBackend->BodySettingsChanged(*this);
    }
}

void Rigidbody::Push(const glm::vec3& stepForce, const glm::vec3& velocityChange) {
    if (mWorld) {
        mWorld->mBackend->AddForce(*this, stepForce, velocityChange);
    } else {
        // Pushes made before the first OnEnable add up here instead of replacing each other: two
        // of (0, 10, 0) leave (0, 20, 0) for the backend to take over.
        mPendingForce += stepForce;
        mPendingVelocityChange += velocityChange;
    }
}

void Rigidbody::MoveRequested() {
    if (mWorld) {
        mWorld->mBackend->MoveRequested(*this);
    }
}

void Rigidbody::OnEnable() {
    mWorld = &runtime().Get<PhysicsWorld>();
    mWorld->mBackend->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (mWorld) {
        mWorld->mBackend->RemoveBody(*this);
    }
}

// ----------------------------------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(SceneRuntime& runtime)
    : mRuntime(runtime)
    , mBackend(std::make_unique<PhysicsBackend>(runtime)) {
    // Registered last, when mBackend already exists, since the hooks below use it without a null
    // check.
    runtime.AddHooks(*this);
}

PhysicsWorld::~PhysicsWorld() {
    // The destructor's body runs before the members are destroyed, so no hook can arrive once
    // mBackend is gone.
    mRuntime.RemoveHooks(*this);
}

const glm::vec3& PhysicsWorld::gravity() const {
    return mBackend->gravity();
}
void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    mBackend->SetGravity(gravity);
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // A layer serves both as an array index and as a bit in a 32-bit mask, so a value outside the
    // range would break both.
    ENGINE_ASSERT(layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount,
                  "layers are 0..31");
    mBackend->IgnoreLayerCollision(layerA, layerB, ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    ENGINE_ASSERT(layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount,
                  "layers are 0..31");
    // The backend answers which layers collide while this asks which are ignored, hence the
    // negation.
    return !mBackend->LayersCollide(layerA, layerB);
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           uint32_t layerMask, RaycastHit& hit) {
    return mBackend->Raycast(origin, direction, maxDistance, layerMask, hit);
}

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                 std::vector<Collider*>& out) {
    mBackend->OverlapSphere(center, radius, layerMask, out);
}

void PhysicsWorld::ReserveFor(GameObject& object) {
    mBackend->ReserveFor(object);
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    return mBackend->stats();
}

void PhysicsWorld::FixedStep(float stepSeconds) {
    mBackend->Step(stepSeconds);
}
void PhysicsWorld::AfterFixedStep() {
    // Delivery is a hook of its own after the step, so contacts are gathered first and handed out
    // once the step has finished.
    mBackend->DeliverStepEvents();
}
void PhysicsWorld::AfterUpdate() {
    mBackend->DeliverPendingEvents();
}
void PhysicsWorld::SceneUnloading() {
    // Quiet lasts from here until SceneUnloaded turns it off again; the two hooks must come as a
    // pair, or the backend stays quiet for the next scene.
    mBackend->SetQuiet(true);
}
void PhysicsWorld::SceneUnloaded() {
    mBackend->SetQuiet(false);
}

} // namespace engine
