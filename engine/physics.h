// engine/physics.h: rigid bodies, colliders, layers, contact and trigger events, and queries.
//
// Sections: Layers and queries · Collision · Collider and its shapes · Rigidbody · PhysicsWorld.
//
// The world is a facility: `runtime.Get<PhysicsWorld>()`. Components join it by themselves: a Collider
// or Rigidbody enters when it is enabled on an active object and leaves when disabled, deactivated or
// destroyed; a reactivated object comes back where its transform is. Bullet does the rigid bodies
// (engine/bullet/); nothing here names a Bullet type. Units: metres, seconds, kilograms, radians.
//
// Bodies. A collider attaches to the Rigidbody on its own object (not an ancestor's). Without one it is
// static (writing its transform moves it). A disabled Rigidbody leaves the world and its colliders turn
// static. A body with a single collider turns about that collider's center; a body with several turns
// about the object's origin. A MeshCollider is static geometry: on an object with a Rigidbody it
// follows the object but never takes part in that body's dynamics.
//
// Each fixed step (SceneRuntime::Frame calls the hooks):
//   1. Transforms written since the last step teleport their bodies (detected through
//      Transform::version()); a changed world scale resizes the shapes (the lossy scale: radius × the
//      largest axis for spheres, the two side axes for a capsule's radius).
//   2. The step: forces added since the last step act for this one step (ForceMode::Force gives
//      Δv = F·dt/m exactly), gravity, drag, contacts.
//   3. Every active dynamic body's pose is written back to its transform (that write is no teleport).
//   4. Contact pairs are compared with the previous step's to make Enter/Stay/Exit events.
// Then, after the step (AfterFixedStep), the events are delivered.
//
// Events. OnCollisionEnter/Stay/Exit and OnTriggerEnter/Stay/Exit go to every component of both
// objects, disabled ones included, while the object is active. A pair touches when Bullet reports
// contact points for it (within its small contact margin) for solid pairs, and when the shapes truly
// overlap for trigger pairs. Pairs need a Rigidbody (kinematic or not) on at least one side, so two
// static colliders never pair; solid pairs need a non-kinematic one; a trigger pairs with any collider,
// trigger or not, and never pushes. Colliders of one object never pair. Order: pairs by (lower collider
// instance id, higher), one event each, first to the lower id's object then to the other; a pair whose
// trigger flag changed exits and enters again. A collider that leaves the world ends its pairs: it gets no
// further events and the other side hears Exit (naming the collider that left) — later in the same pass when
// it left during event delivery, otherwise at the next delivery point (after Update, or the next step), or at
// once if the collider is destroyed before that. A pair that had not been announced to anyone when
// one side left is dropped silently. Nothing is delivered while a scene is being unloaded.
// The Collision passed to a handler is transient: do not keep it or its contact span.
//
// Water path. A Rigidbody that is not kinematic, whose only collider is a trigger SphereCollider, on a
// layer that does not collide with itself (IgnoreLayerCollision(l, l)), is a particle: it is not a
// Bullet body but is integrated in a flat array (same gravity, drag, forces and freezes as a body) and
// tested against every other collider through a grid broad phase. Game code sees no difference, except
// that two particles on two different layers that collide with each other never pair.
//
// Determinism: the same scene built in the same order with the same inputs gives the same poses and
// events, step by step. Queries fill caller-owned buffers; a steady step allocates nothing.
#pragma once

#include "engine/scene.h"
#include "engine/scene_runtime.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class PhysicsBackend;
class PhysicsWorld;
class Rigidbody;
namespace detail {
class ContactEvents;
}

// ------------------------------------------------------------------------------------- Layers and queries

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
constexpr uint32_t LayerBit(int layer) {
    return 1u << static_cast<uint32_t>(layer);
}
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// ---------------------------------------------------------------------------------------------- Collision

struct ContactPoint {
    glm::vec3 point{0.0f};
    // Points from the other collider toward the one receiving the event (the way it is pushed).
    glm::vec3 normal{0.0f};
    // Negative while the shapes interpenetrate.
    float separation = 0.0f;
};

// What OnCollision* receives, seen from the receiving object: everything here is about the other side.
struct Collision {
    Collision(Collider& other, Rigidbody* otherBody, const glm::vec3& relativeVelocity,
              std::span<const ContactPoint> contacts)
        : mCollider(&other)
        , mRigidbody(otherBody)
        , mRelativeVelocity(relativeVelocity)
        , mContacts(contacts) {}

    Collider& collider() const { return *mCollider; }
    GameObject& gameObject() const;
    Transform& transform() const;
    // Null when the other collider is static.
    Rigidbody* rigidbody() const { return mRigidbody; }
    // The other body's velocity minus the receiver's, as they were before the step (on Exit: now).
    const glm::vec3& relativeVelocity() const { return mRelativeVelocity; }
    // Empty on Exit.
    std::span<const ContactPoint> contacts() const { return mContacts; }
    int contactCount() const { return static_cast<int>(mContacts.size()); }
    const ContactPoint& GetContact(int index) const { return mContacts[static_cast<size_t>(index)]; }

private:
    Collider* mCollider;
    Rigidbody* mRigidbody;
    glm::vec3 mRelativeVelocity;
    std::span<const ContactPoint> mContacts;
};

// ------------------------------------------------------------------------------- Collider and its shapes

class Collider : public Component {
public:
    enum class Shape : uint8_t { Box, Sphere, Capsule, Mesh };

    Shape shape() const { return mShape; }
    bool isTrigger() const { return mIsTrigger; }
    void SetIsTrigger(bool trigger);
    // The shape's center in the object's local space (scaled with it).
    const glm::vec3& center() const { return mCenter; }
    void SetCenter(const glm::vec3& center);
    // The enabled Rigidbody on this object, or null (static).
    Rigidbody* attachedRigidbody() const;

    void Fields(FieldWriter& out) const override;

protected:
    explicit Collider(Shape shape)
        : mShape(shape) {}
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLayerChanged() override;
    // The shape's own parameters changed: the world rebuilds this object's shapes before the next use.
    void ShapeChanged();

private:
    friend class PhysicsBackend;
    friend class detail::ContactEvents;

    Shape mShape;
    bool mIsTrigger = false;
    glm::vec3 mCenter{0.0f};
    // World-side state; mSlot >= 0 exactly while the collider is in the world.
    PhysicsWorld* mWorld = nullptr;
    int mSlot = -1;
    uint32_t mRegistration = 0; // counts entries into the world, so stale events are recognised
    int mPairCount = 0;         // pairs this collider has in the world's table between steps
    int mEventHead = -1;        // this collider's first event while events are open
};

class BoxCollider final : public Collider {
public:
    BoxCollider()
        : Collider(Shape::Box) {}
    // Full edge lengths in local units.
    const glm::vec3& size() const { return mSize; }
    void SetSize(const glm::vec3& size);
    void Fields(FieldWriter& out) const override;

private:
    glm::vec3 mSize{1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider()
        : Collider(Shape::Sphere) {}
    float radius() const { return mRadius; }
    void SetRadius(float radius);
    void Fields(FieldWriter& out) const override;

private:
    float mRadius = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    enum class Axis : uint8_t { X, Y, Z };

    CapsuleCollider()
        : Collider(Shape::Capsule) {}
    float radius() const { return mRadius; }
    void SetRadius(float radius);
    // Total height including both caps; a height below 2 × radius makes a sphere.
    float height() const { return mHeight; }
    void SetHeight(float height);
    Axis direction() const { return mDirection; }
    void SetDirection(Axis direction);
    void Fields(FieldWriter& out) const override;

private:
    float mRadius = 0.5f;
    float mHeight = 2.0f;
    Axis mDirection = Axis::Y;
};

// Static triangle mesh (arena floors), in the object's local space; three indices per triangle.
class MeshCollider final : public Collider {
public:
    MeshCollider()
        : Collider(Shape::Mesh) {}
    void SetMesh(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices);
    std::span<const glm::vec3> vertices() const { return mVertices; }
    std::span<const uint32_t> indices() const { return mIndices; }
    void Fields(FieldWriter& out) const override;

private:
    std::vector<glm::vec3> mVertices;
    std::vector<uint32_t> mIndices;
};

// -------------------------------------------------------------------------------------------- Rigidbody

enum class ForceMode : uint8_t {
    Force,          // newtons for one step: Δv = F·dt/m
    Acceleration,   // m/s² for one step: Δv = a·dt
    Impulse,        // N·s: Δv = I/m
    VelocityChange, // m/s: Δv = v
};

enum class RigidbodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

// A simulated body. Settings may be made before the object goes live. All changes of motion made
// between two steps (forces, velocity changes, moves) act in the next step; velocity() reads the body's
// current velocity. Frozen axes ignore forces and velocity writes on them; transform writes still move
// them.
class Rigidbody final : public Component {
public:
    float mass() const { return mMass; }
    void SetMass(float mass);
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    // Radians per second, world axes.
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);
    // Each step the velocity is multiplied by 1 / (1 + drag × step); 0 (the default) keeps it.
    float drag() const { return mDrag; }
    void SetDrag(float drag);
    // The same for the angular velocity; 0.05 by default.
    float angularDrag() const { return mAngularDrag; }
    void SetAngularDrag(float drag);
    // Drag on the level part of the velocity (across world up) while the body stands on something, that
    // is, touched it last step with a contact within about 18 degrees of straight up; on top of drag. A slide
    // over a floor stops, while a fall, or a slip over an edge, keeps its speed. 0 (the default) keeps it.
    float floorDrag() const { return mFloorDrag; }
    void SetFloorDrag(float drag);
    // The level velocity floor drag holds a standing body to: the body's own steps, for a body that walks
    // by its grip on the floor. Pushes fade into the walk instead of into rest. Zero (the default) brings
    // a slide to rest; the vertical part is ignored.
    const glm::vec3& floorVelocity() const { return mFloorVelocity; }
    void SetFloorVelocity(const glm::vec3& velocity);
    bool useGravity() const { return mUseGravity; }
    void SetUseGravity(bool use);
    // Kinematic bodies ignore forces and gravity and move only by transform writes and Move*; they
    // push dynamic bodies.
    bool isKinematic() const { return mIsKinematic; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return mConstraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Kinematic bodies sweep to the pose during the next step (pushing what they meet); dynamic bodies
    // are placed there at its start. The transform follows after the step.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    void Fields(FieldWriter& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsBackend;
    void SettingsChanged();
    void Push(const glm::vec3& stepForce, const glm::vec3& velocityChange);
    void MoveRequested();

    float mMass = 1.0f;
    float mDrag = 0.0f;
    float mAngularDrag = 0.05f;
    float mFloorDrag = 0.0f;
    glm::vec3 mFloorVelocity{0.0f};
    bool mUseGravity = true;
    bool mIsKinematic = false;
    RigidbodyConstraints mConstraints = RigidbodyConstraints::None;
    // Motion while the body is not in the world (and what it starts with when it enters).
    glm::vec3 mVelocity{0.0f};
    glm::vec3 mAngularVelocity{0.0f};
    // Force and velocity change accumulated for the next step (bodies simulated by Bullet).
    glm::vec3 mPendingForce{0.0f};
    glm::vec3 mPendingVelocityChange{0.0f};
    bool mHasMovePosition = false;
    bool mHasMoveRotation = false;
    glm::vec3 mMovePosition{0.0f};
    glm::quat mMoveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    PhysicsWorld* mWorld = nullptr;
    int mSlot = -1;
};

// --------------------------------------------------------------------------------------------- PhysicsWorld

class PhysicsWorld final : public Facility, public FrameHooks {
public:
    explicit PhysicsWorld(SceneRuntime& runtime);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const glm::vec3& gravity() const;
    void SetGravity(const glm::vec3& gravity);

    // Layers 0..31 all collide by default. Changing the matrix refilters every collider on those layers
    // before the next step; queries use their own mask and ignore the matrix.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // Queries see the scene as it is now (pending transform writes included) and hit trigger colliders
    // too. A ray that starts inside a collider does not hit it; maxDistance may be kInfiniteDistance.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                 RaycastHit& hit);
    // Every collider on `layerMask` overlapping the sphere, in creation order. `out` is cleared first.
    void OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                       std::vector<Collider*>& out);

    // Makes ready, before an object made ahead comes into play, the Bullet objects its static colliders (and
    // its children's) will need: a collision object parked in the world and a shape of the collider's kind
    // each, so that enabling them later allocates nothing. Colliders on objects with a Rigidbody and meshes
    // are left out. What the object never takes goes when it is destroyed, or is found gone at a later build.
    void ReserveFor(GameObject& object);

    struct Stats {
        int bulletObjects = 0; // collision objects in play in Bullet's world
        int parked = 0;        // collision objects kept in the world out of play, for the next ones to reuse
        int particles = 0;     // bodies on the water path
        int pairs = 0;         // touching pairs after the last step
    };
    Stats stats() const;

    // FrameHooks (SceneRuntime calls these; benchmarks may step the world by hand).
    void FixedStep(float stepSeconds) override;
    void AfterFixedStep() override;
    void AfterUpdate() override;
    void SceneUnloading() override;
    void SceneUnloaded() override;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class PhysicsBackend;

    SceneRuntime& mRuntime;
    std::unique_ptr<PhysicsBackend> mBackend;
};

} // namespace engine
