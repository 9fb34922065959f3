// engine/bullet/bullet_world.h: the physics facility's backend: Bullet's world, the records that mirror the
// scene's colliders and bodies in it, the water particles beside it, and the contact events.
//
// Colliders and bodies register while enabled on an active object (slots). Which Bullet objects an object
// needs is decided per object and rebuilt lazily (a dirty list processed before each step and query):
//   - a Rigidbody's solid colliders form one btRigidBody (a compound for several); with no solid collider
//     its trigger colliders form it instead (a body that never pushes);
//   - trigger colliders beside solid ones, and meshes, follow the object as collision objects of their own;
//   - colliders without a Rigidbody are static collision objects;
//   - a qualifying trigger sphere (engine/physics.h, "Water path") becomes a particle instead.
// Leaving (disable, deactivate, destroy) tears the object's records down at once; what remains is rebuilt
// at the next sync. Pairs and events are keyed on colliders, so a rebuild does not end a contact.
#pragma once

#include "engine/bullet/bullet_shapes.h"
#include "engine/physics.h"
#include "engine/physics_events.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

namespace engine {

class PhysicsBackend {
public:
    explicit PhysicsBackend(SceneRuntime& runtime);
    ~PhysicsBackend();
    PhysicsBackend(const PhysicsBackend&) = delete;
    PhysicsBackend& operator=(const PhysicsBackend&) = delete;

    // Components.
    void ReserveFor(GameObject& object);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderDestroyed(Collider& collider) { mEvents.ColliderDestroyed(collider); }
    // Kind, size, center, trigger flag or mesh changed: rebuild its Bullet shape and its object.
    void ColliderShapeChanged(Collider& collider);
    // The object's colliders, body, layer or trigger flags changed: rebuild it before the next use.
    void ObjectChanged(GameObject& object);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodySettingsChanged(Rigidbody& body);
    glm::vec3 Velocity(const Rigidbody& body) const;
    void SetVelocity(Rigidbody& body, const glm::vec3& velocity);
    glm::vec3 AngularVelocity(const Rigidbody& body) const;
    void SetAngularVelocity(Rigidbody& body, const glm::vec3& velocity);
    void AddForce(Rigidbody& body, const glm::vec3& stepForce, const glm::vec3& velocityChange);
    void MoveRequested(Rigidbody& body);

    // World.
    const glm::vec3& gravity() const { return mGravity; }
    void SetGravity(const glm::vec3& gravity);
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore);
    bool LayersCollide(int layerA, int layerB) const {
        return (mCollidesWith[layerA] & LayerBit(layerB)) != 0;
    }
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, uint32_t layerMask,
                 RaycastHit& hit);
    void OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                       std::vector<Collider*>& out);
    PhysicsWorld::Stats stats() const;

    void Step(float stepSeconds);
    void DeliverStepEvents() { mEvents.Dispatch(); }
    void DeliverPendingEvents() { mEvents.DeliverPending(); }
    void SetQuiet(bool quiet) { mEvents.SetQuiet(quiet); }

private:
    struct ColliderSlot {
        Collider* collider = nullptr;
        bullet::ColliderShape shape;
        int record = -1;
        int child = 0; // index in the record's compound
        int particle = -1;
        uint32_t builtStamp = 0;
        bool shapeStale = true;
        int nextFree = -1;
    };
    struct BodySlot {
        Rigidbody* body = nullptr;
        int record = -1;
        int particle = -1;
        int nextFree = -1;
        uint32_t builtStamp = 0;
    };
    enum class RecordKind : uint8_t {
        Body,     // a btRigidBody simulated by Bullet, written back to its transform
        Follower, // a collision object placed from its transform (static colliders, triggers and meshes
                  // riding on a body)
    };
    struct Record {
        RecordKind kind = RecordKind::Follower;
        std::unique_ptr<btCollisionObject> object; // a btRigidBody for Body records
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btEmptyShape> empty; // a body with no collider still falls
        std::vector<int> colliders;          // slots, in compound child order
        GameObject* owner = nullptr;
        int body = -1;               // the body slot simulating (Body) or carrying (Follower) this record
        glm::vec3 scale{1.0f};       // the lossy scale the shapes are sized for
        glm::vec3 offset{0.0f};      // single-shape records: the shape's frame in the object's frame
        glm::vec3 preVelocity{0.0f}; // before this step, for the events' relative velocity
        uint64_t seenVersion = 0;
        int layer = 0;
        bool trigger = false;
        bool dynamic = false;
        bool moved = false;    // MovePosition/MoveRotation this step: the transform follows
        bool standing = false; // the last step left it resting on something (for floor drag)
        bool live = false;
        bool parked = false; // out of play, its collision object left in Bullet's world for the next follower
        int nextFree = -1;
    };
    // A water body: integrated here, never in Bullet.
    struct Particle {
        glm::vec3 center{0.0f}; // the sphere's center, which is the body's frame
        float radius = 0.0f;
        glm::vec3 velocity{0.0f};
        float inverseMass = 1.0f;
        glm::vec3 force{0.0f};
        float damping = 1.0f; // velocity factor per step
        glm::vec3 velocityChange{0.0f};
        uint32_t collidesWith = 0;
        glm::vec3 linearFactor{1.0f};
        float angularDamping = 1.0f;
        glm::vec3 angularVelocity{0.0f};
        int layer = 0;
        glm::vec3 angularFactor{1.0f};
        bool useGravity = true;
        bool moved = false;  // MovePosition/MoveRotation pending
        bool posed = false;  // moved by this step: write back
        bool turned = false; // turned by this step: write the rotation back too
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 offset{0.0f}; // the sphere's center in the object's frame (scaled)
        glm::vec3 scale{1.0f};  // the lossy scale radius and offset are sized for
        float localRadius = 0.5f;
        glm::vec3 localCenter{0.0f};
        Transform* transform = nullptr;
        uint64_t seenVersion = 0;
        Collider* collider = nullptr;
        int colliderSlot = -1;
        int bodySlot = -1;
    };
    // A non-particle collider placed for this step's particle tests.
    struct Target {
        bullet::WorldShape shape;
        Collider* collider = nullptr;
        glm::vec3 velocity{0.0f};
        uint32_t layerBit = 0;
    };
    class PairFilter;
    class RayCallback;
    class OverlapCallback;

    // Registration and rebuilding (bullet_world.cpp).
    int NewColliderSlot();
    void Sync();
    void ProcessDirty();
    void BuildObject(GameObject& object);
    void TearDownObject(GameObject& object);
    void GatherObject(GameObject& object);
    bool IsParticle(const Rigidbody* body) const;
    // `reserved`: a parked record to take instead of one from the free lists.
    int NewRecord(RecordKind kind, GameObject& owner, int reserved = -1);
    void AddToBullet(int recordIndex);
    void DestroyRecord(int recordIndex);
    // Takes a follower's collision object out of play without leaving the world, so that the next follower
    // reuses it instead of allocating an object, a broadphase proxy and tree nodes.
    void ParkRecord(Record& record);
    void RemoveFromWorld(Record& record);
    // A record parked in the world from the start, on no free list.
    int NewParkedRecord();
    // The record reserved for the collider, its spare shape handed to the slot; -1 when none. Reservations
    // whose object is gone are let go on the way.
    int TakeReservation(const Collider& collider, ColliderSlot& slot);
    void ReleaseReservation(size_t index);
    void BuildBody(GameObject& object, int bodySlot);
    void BuildFollower(GameObject& object, int colliderSlot, int bodySlot);
    // Sizes the record's shapes for `scale`; `building` makes its compound, else updates it in place.
    void ShapeRecord(int index, const glm::vec3& scale, bool building);
    void ApplyBodySettings(Record& record, const Rigidbody& body);
    void ApplyMass(Record& record, const Rigidbody& body);
    // Transform writes since the last look: teleports and scale changes; before a step also the body's
    // pending forces and moves.
    void SyncRecord(int index, bool forStep);
    void PlaceRecord(Record& record);
    void ApplyPendingMotion(Record& record, Rigidbody& body);
    void WriteBack();
    void ReadManifolds();
    glm::vec3 RecordVelocity(const Record& record) const;
    btTransform ObjectFrame(const Transform& transform, const glm::vec3& offset) const;
    bullet::WorldShape PlaceCollider(int colliderSlot) const;
    Collider* ColliderAt(const btCollisionObject& object, int childIndex) const;
    const Record& RecordOf(const btCollisionObject& object) const;

    // The water path (bullet_particles.cpp).
    void AddParticle(GameObject& object, int colliderSlot, int bodySlot);
    void RemoveParticle(int index);
    void ApplyParticleSettings(Particle& particle, const Rigidbody& body) const;
    void SyncParticles();
    void ReadParticlePose(Particle& particle);
    void PlaceTargets();
    void DetectParticles();
    void IntegrateParticles(float stepSeconds);
    void WriteBackParticles();
    void QueryParticles(const glm::vec3& center, float radius, uint32_t layerMask,
                        std::vector<Collider*>& out);
    bool RaycastParticles(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          uint32_t layerMask, RaycastHit& hit);

    glm::vec3 mGravity{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, kLayerCount> mCollidesWith;
    float mStepSeconds = 0.02f;

    std::unique_ptr<btDefaultCollisionConfiguration> mConfiguration;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btDbvtBroadphase> mBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
    std::unique_ptr<btDiscreteDynamicsWorld> mWorld;
    std::unique_ptr<PairFilter> mFilter;

    std::vector<ColliderSlot> mColliders;
    std::vector<BodySlot> mBodies;
    std::vector<Record> mRecords;
    std::vector<Particle> mParticles;
    std::vector<Target> mTargets;
    int mFreeCollider = -1;
    int mFreeBody = -1;
    int mFreeRecord = -1;
    int mParkedRecord = -1; // free records whose collision object waits in the world, by nextFree
    int mParkedCount = 0;
    std::unique_ptr<btEmptyShape> mParkedShape;
    // Bullet objects made ready for colliders made ahead (ReserveFor).
    struct Reservation {
        Ref<GameObject> owner;
        const Collider* collider = nullptr;
        int record = -1; // parked
        std::unique_ptr<btCollisionShape> shape;
    };
    std::vector<Reservation> mReservations; // a parked object's shape: its own may go with its collider
    uint32_t mParticleLayers = 0;           // layers with at least one particle

    std::vector<Ref<GameObject>> mDirty;
    std::vector<int> mScratchSlots; // GatherObject: the object's registered colliders
    int mScratchBody = -1;          // and its registered body
    std::vector<Collider*> mScratchColliders;
    uint32_t mSyncStamp = 0;
    bool mAabbsStale = false;

    // The particles' broad phase: a uniform grid over the targets' XZ footprint, rebuilt each step.
    struct Grid {
        glm::vec2 origin{0.0f};
        float cellSize = 1.0f;
        int columns = 0;
        int rows = 0;
        std::vector<int> cellStart;  // per cell, into items; one past the end at the back
        std::vector<int> items;      // target indices
        std::vector<uint32_t> stamp; // per target: the last particle that tested it
        uint32_t stampValue = 0;
    };
    void BuildGrid();
    Grid mGrid;

    detail::ContactEvents mEvents;
};

} // namespace engine
