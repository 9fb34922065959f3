// engine/bullet/bullet_world.cpp: Bullet's world and the records that mirror the scene in it.
#include "engine/bullet/bullet_world.h"

#include "engine/bullet/bullet_body_settings.h"
#include "engine/log.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace engine {

using bullet::AngularFactor;
using bullet::BulletDamping;
using bullet::FloorDragFactor;
using bullet::LinearFactor;
using bullet::ToBt;
using bullet::ToGlm;

namespace {

// Sized for a full lobby so that a steady step never grows a buffer.
constexpr size_t kReservedColliders = 4096;
// Reserving up front also keeps references steady for longer, but a vector can still grow past
// this, so code that holds a Record reference across TakeSlot on mRecords has to look it up again.
constexpr size_t kReservedRecords = 512;
// Followers parked in the world at most: enough for every pickup and trigger a match makes and drops,
// few enough that the objects a scene change leaves behind cost Bullet's step nothing to speak of.
constexpr int kMaxParkedFollowers = 64;
// Where parked followers wait: far below any arena.
const btVector3 kParkedAt(0.0f, -1.0e4f, 0.0f);
// Bullet's solver grows its arrays at each new contact peak; a full lobby on a tiled floor stays below.
constexpr int kReservedSolverBodies = 256;
// At most this many contacts fit without growth; ReservedSolver gives the friction arrays twice as
// much, 4096 entries for 2048 contacts.
constexpr int kReservedContacts = 2048;
// Bullet's ray test walks the broadphase tree with a stack it grows on the first deep walk.
constexpr int kReservedRayStack = 256;

// The solver with its arrays sized once, so that a frame with more contacts than any before does not grow
// them.
class ReservedSolver final : public btSequentialImpulseConstraintSolver {
public:
    // reserve only raises the capacity and leaves the sizes at zero, so Bullet fills the arrays as
    // usual. A frame with more contacts than reserved still works, at the price of an allocation.
    ReservedSolver() {
        m_tmpSolverBodyPool.reserve(kReservedSolverBodies);
        m_tmpSolverContactConstraintPool.reserve(kReservedContacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(2 * kReservedContacts);
        m_orderTmpConstraintPool.reserve(kReservedContacts);
        m_orderFrictionConstraintPool.reserve(2 * kReservedContacts);
    }
};

// Bullet's island lists (the island manager's bodies and manifolds, the solver callback's batch, the
// dispatcher's manifold list) grow at each new peak of touching bodies and take no size. One solve over a
// cluster of touching spheres, before anything of the scene enters and before the pair filter is set, grows
// them past a full lobby's peak at once; the spheres leave again and the world's clock does not move.
constexpr int kWarmUpSpheres = 40; // 780 touching pairs
// The island manager's union-find has one element per object in the world.
constexpr int kReservedUnionElements = static_cast<int>(kReservedColliders);

// Runs the parts of a Bullet step that fill the lists by hand, in the order a step runs them: find
// pairs, join touching bodies into islands, tag the bodies with their island, solve. It must run
// while the world holds nothing else, since the solve would push whatever is there.
void GrowIslandLists(btDiscreteDynamicsWorld& world) {
    // Declared before the spheres so that it is destroyed after them; each of them points to it.
    btSphereShape shape(1.0f);
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    shape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> spheres;
    spheres.reserve(kWarmUpSpheres);
    for (int i = 0; i < kWarmUpSpheres; ++i) {
        // Mass 1 makes the spheres dynamic. Static ones would be left out of the islands, and the
        // lists would stay small.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &shape, inertia);
        // The centers span 0.01 * 39 = 0.39 along x, far less than the two radii together (2.0),
        // so each sphere touches each other one: 40 * 39 / 2 = 780 pairs.
        info.m_startWorldTransform.setOrigin(btVector3(0.01f * static_cast<float>(i), 0.0f, 0.0f));
        spheres.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(spheres.back().get());
    }
    world.performDiscreteCollisionDetection();
    btSimulationIslandManager& islands = *world.getSimulationIslandManager();
    islands.updateActivationState(&world, world.getDispatcher());
    islands.storeIslandActivationState(&world);
    world.solveConstraints(world.getSolverInfo());
    // The world holds plain pointers, so the spheres must leave it before the vector and the shape
    // go at the end of the function.
    for (const std::unique_ptr<btRigidBody>& sphere : spheres) {
        world.removeRigidBody(sphere.get());
    }
    // Later islands use fewer elements, and Bullet's arrays keep their capacity when they shrink.
    islands.getUnionFind().allocate(kReservedUnionElements);
}

// A fresh object in a parked one's storage: Bullet's own state (activation, island, hit fraction) starts as
// a new object's would, and only the links to the world carry over.
void Renew(btCollisionObject& object) {
    // Read before the object is destroyed; without them Bullet could neither update the object's
    // bounds nor remove it from the world.
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    const int worldIndex = object.getWorldArrayIndex();
    std::destroy_at(&object);
    auto* fresh = new (&object) btCollisionObject();
    fresh->setBroadphaseHandle(proxy);
    fresh->setWorldArrayIndex(worldIndex);
}

// A slot from the free list threaded through the slots' `nextFree`, or a new one at the end.
template <class Slot>
int TakeSlot(std::vector<Slot>& slots, int& freeList) {
    if (freeList >= 0) {
        const int slot = freeList;
        freeList = slots[static_cast<size_t>(slot)].nextFree;
        return slot;
    }
    slots.emplace_back();
    return static_cast<int>(slots.size()) - 1;
}

} // namespace

// -------------------------------------------------------------------------------------------- Callbacks

// Bullet asks this before it pairs two proxies: the layer matrix and which kinds of bodies may touch.
class PhysicsBackend::PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsBackend& backend)
        : mBackend(backend) {}
    // Replaces Bullet's own group and mask test for pairs. Both objects must carry their record's
    // index as user index by now. The answer is asked for when a pair would be made, not each
    // step, so whatever changes it (layer, trigger, body) has to rebuild the object.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const Record& a = mBackend.RecordOf(*static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const Record& b = mBackend.RecordOf(*static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        // Colliders of one object do not touch each other. Parked records have no colliders, so
        // they pair with nothing.
        if (a.owner == b.owner || a.colliders.empty() || b.colliders.empty()) {
            return false;
        }
        if (!mBackend.LayersCollide(a.layer, b.layer)) {
            return false;
        }
        if (a.body < 0 && b.body < 0) {
            return false; // static with static
        }
        // At least one side belongs to a body here. Two solid kinematic or static records have
        // nothing to resolve, so a kinematic platform passes through a static wall without a pair,
        // while a trigger on either side still gets one. A follower is not `dynamic` even on a
        // dynamic body: a mesh on such a body pairs with dynamic bodies and triggers, but not with
        // a static wall.
        return a.trigger || b.trigger || a.dynamic || b.dynamic;
    }

private:
    const PhysicsBackend& mBackend;
};

class PhysicsBackend::RayCallback final : public btCollisionWorld::ClosestRayResultCallback {
public:
    RayCallback(const PhysicsBackend& backend, const btVector3& from, const btVector3& to, uint32_t layerMask)
        : ClosestRayResultCallback(from, to)
        , mBackend(backend)
        , mLayerMask(layerMask) {}
    // Used in place of Bullet's group and mask test for rays. Parked objects are turned away here
    // by their lack of colliders.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Record& record =
            mBackend.RecordOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return !record.colliders.empty() && (LayerBit(record.layer) & mLayerMask) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Compound children report their index here (Bullet's compound ray test).
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    // Bullet reports a hit only when it is no farther than the closest so far, so the last index
    // stored belongs to the hit the base class keeps.
    int child = 0;

private:
    const PhysicsBackend& mBackend;
    uint32_t mLayerMask;
};

// Bullet's tree offers objects whose bounds meet the query box; the exact sphere test then decides
// for each collider, so a body with several colliders can add some of them and leave out others.
class PhysicsBackend::OverlapCallback final : public btBroadphaseAabbCallback {
public:
    OverlapCallback(const PhysicsBackend& backend, const glm::vec3& center, float radius, uint32_t layerMask,
                    std::vector<Collider*>& out)
        : mBackend(backend)
        , mCenter(center)
        , mRadius(radius)
        , mLayerMask(layerMask)
        , mOut(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        const Record& record =
            mBackend.RecordOf(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if ((LayerBit(record.layer) & mLayerMask) == 0) {
            // True tells Bullet to go on with the walk; false would end the query at the first
            // object of another layer.
            return true;
        }
        // A parked record has no colliders, so this loop adds nothing for it, whatever layer it
        // kept from its last use.
        for (const int slot : record.colliders) {
            if (bullet::SphereOverlaps(mBackend.PlaceCollider(slot), mCenter, mRadius)) {
                mOut.push_back(mBackend.mColliders[static_cast<size_t>(slot)].collider);
            }
        }
        return true;
    }

private:
    const PhysicsBackend& mBackend;
    glm::vec3 mCenter;
    float mRadius;
    uint32_t mLayerMask;
    std::vector<Collider*>& mOut;
};

// ---------------------------------------------------------------------------------------------- Backend

PhysicsBackend::PhysicsBackend(SceneRuntime& runtime) {
    mCollidesWith.fill(kAllLayers);
    // Damping is worked out from this until the first Step brings its own length.
    mStepSeconds = runtime.time.fixedDeltaTime();
    mConfiguration = std::make_unique<btDefaultCollisionConfiguration>();
    mDispatcher = std::make_unique<btCollisionDispatcher>(mConfiguration.get());
    mBroadphase = std::make_unique<btDbvtBroadphase>();
    mSolver = std::make_unique<ReservedSolver>();
    {
        // The spheres go through a broadphase of their own: the world's starts as fresh as it always did,
        // so that its tree, and with it the order of the pairs, is what it would be without them.
        btDbvtBroadphase warmUpBroadphase;
        mWorld = std::make_unique<btDiscreteDynamicsWorld>(mDispatcher.get(), &warmUpBroadphase,
                                                           mSolver.get(), mConfiguration.get());
        GrowIslandLists(*mWorld);
        // The warm-up broadphase ends with this block, so the world must have the lasting one
        // before the brace.
        mWorld->setBroadphase(mBroadphase.get());
    }
    mWorld->setGravity(ToBt(mGravity));
    // After the warm-up, because the filter looks up a record for each object and the spheres have
    // none. After setBroadphase too, because getPairCache gives the cache of the broadphase in use
    // at the moment; set earlier, the filter would go away with the warm-up's cache.
    mFilter = std::make_unique<PairFilter>(*this);
    mWorld->getPairCache()->setOverlapFilterCallback(mFilter.get());
    for (int i = 0; i < mBroadphase->m_rayTestStacks.size(); ++i) {
        mBroadphase->m_rayTestStacks[i].reserve(kReservedRayStack);
    }
    mParkedShape = std::make_unique<btEmptyShape>();
    mReservations.reserve(kReservedRecords);
    mColliders.reserve(kReservedColliders);
    mBodies.reserve(kReservedColliders);
    mRecords.reserve(kReservedRecords);
    mParticles.reserve(kReservedColliders);
    mTargets.reserve(kReservedRecords);
    mDirty.reserve(kReservedColliders);
    mScratchColliders.reserve(16);
    mScratchSlots.reserve(16);
    mGrid.items.reserve(kReservedColliders);
    mGrid.cellStart.reserve(kReservedColliders + 1);
    mGrid.stamp.reserve(kReservedRecords);
}

PhysicsBackend::~PhysicsBackend() {
    // Bullet's world touches its objects when it goes, so they leave it first.
    for (size_t i = 0; i < mRecords.size(); ++i) {
        if (mRecords[i].live) {
            DestroyRecord(static_cast<int>(i));
        }
    }
    for (Record& record : mRecords) {
        RemoveFromWorld(record);
    }
}

// ------------------------------------------------------------------------------------------ Registration

int PhysicsBackend::NewColliderSlot() {
    return TakeSlot(mColliders, mFreeCollider);
}

// Only takes a slot and queues the object. The Bullet side is made at the next ProcessDirty, so
// several components added in one frame cost one build.
void PhysicsBackend::AddCollider(Collider& collider) {
    const int slot = NewColliderSlot();
    ColliderSlot& s = mColliders[static_cast<size_t>(slot)];
    s.collider = &collider;
    s.record = -1;
    s.particle = -1;
    // A reused slot may still hold the shape of the collider that had it before; this makes
    // ShapeRecord build it anew.
    s.shapeStale = true;
    s.nextFree = -1;
    collider.mSlot = slot;
    ++collider.mRegistration;
    ObjectChanged(collider.gameObject());
}

// Safe to call for a collider that is not registered. The whole object is torn down, not just this
// collider, because its siblings may share a compound with it; ObjectChanged then has the rest
// built again at the next sync.
void PhysicsBackend::RemoveCollider(Collider& collider) {
    const int slot = collider.mSlot;
    if (slot < 0) {
        return;
    }
    GameObject& object = collider.gameObject();
    // While the collider still has its slot: GatherObject passes over components without one, and
    // a record found that way would stay behind, pointing to a freed slot.
    TearDownObject(object);
    collider.mSlot = -1;
    mEvents.ColliderLeft(collider);
    ColliderSlot& s = mColliders[static_cast<size_t>(slot)];
    s.collider = nullptr;
    s.nextFree = mFreeCollider;
    mFreeCollider = slot;
    ObjectChanged(object);
}

// The object is rebuilt as a whole, since a body changes what its colliders are: solid ones that
// stood alone as static followers now join the body's own shape.
void PhysicsBackend::AddBody(Rigidbody& body) {
    const int slot = TakeSlot(mBodies, mFreeBody);
    mBodies[static_cast<size_t>(slot)] = BodySlot{&body, -1, -1, -1};
    body.mSlot = slot;
    ObjectChanged(body.gameObject());
}

void PhysicsBackend::RemoveBody(Rigidbody& body) {
    const int slot = body.mSlot;
    if (slot < 0) {
        return;
    }
    GameObject& object = body.gameObject();
    // As in RemoveCollider, before mSlot is cleared, so that GatherObject still finds the body.
    // DestroyRecord saves its velocity into the component here.
    TearDownObject(object);
    body.mSlot = -1;
    mBodies[static_cast<size_t>(slot)] = BodySlot{nullptr, -1, -1, mFreeBody};
    mFreeBody = slot;
    ObjectChanged(object);
}

// Compares with the last entry only, which catches the usual run of changes to one object. The
// queue A, B, A keeps both entries of A, and BuildObject's stamp skips the second.
void PhysicsBackend::ObjectChanged(GameObject& object) {
    if (mDirty.empty() || mDirty.back().Get() != &object) {
        mDirty.emplace_back(&object);
    }
}

// Leaves the object's registered colliders in mScratchSlots, in component order, and its first
// registered body in mScratchBody, or -1. These are shared members, so a call for another object
// overwrites what a caller still wants to read.
void PhysicsBackend::GatherObject(GameObject& object) {
    mScratchSlots.clear();
    mScratchBody = -1;
    for (const auto& component : object.components()) {
        if (!component->IsAlive()) {
            continue;
        }
        if (const auto* collider = dynamic_cast<const Collider*>(component.get())) {
            if (collider->mSlot >= 0) {
                mScratchSlots.push_back(collider->mSlot);
            }
        } else if (const auto* body = dynamic_cast<const Rigidbody*>(component.get())) {
            if (body->mSlot >= 0 && mScratchBody < 0) {
                mScratchBody = body->mSlot;
            }
        }
    }
}

// Colliders that share a record are handled once: DestroyRecord sets `record` to -1 in each of
// their slots, so the loop below finds only the followers that are left.
void PhysicsBackend::TearDownObject(GameObject& object) {
    GatherObject(object);
    if (mScratchBody >= 0) {
        BodySlot& body = mBodies[static_cast<size_t>(mScratchBody)];
        if (body.record >= 0) {
            DestroyRecord(body.record);
        }
        if (body.particle >= 0) {
            RemoveParticle(body.particle);
        }
    }
    for (const int slot : mScratchSlots) {
        const ColliderSlot& s = mColliders[static_cast<size_t>(slot)];
        if (s.record >= 0) {
            DestroyRecord(s.record);
        }
        if (s.particle >= 0) {
            RemoveParticle(s.particle);
        }
    }
}

void PhysicsBackend::ProcessDirty() {
    // Raised before any build, so a stamp from an earlier sync cannot match and skip an object.
    ++mSyncStamp;
    for (size_t i = 0; i < mDirty.size(); ++i) {
        if (GameObject* object = mDirty[i].Get()) {
            BuildObject(*object);
        }
    }
    mDirty.clear();
}

// Reads the collider from mScratchSlots, so GatherObject must have run for this object. The layer
// has to ignore itself, so no pair between two objects of that layer is ever needed. Anything else
// on the object (a second collider, a solid one, a kinematic body) sends it down the ordinary
// path.
bool PhysicsBackend::IsParticle(const Rigidbody* body) const {
    if (!body || body->isKinematic() || mScratchSlots.size() != 1) {
        return false;
    }
    const Collider& collider = *mColliders[static_cast<size_t>(mScratchSlots[0])].collider;
    const int layer = collider.gameObject().layer();
    return collider.shape() == Collider::Shape::Sphere && collider.isTrigger() &&
           !LayersCollide(layer, layer);
}

// Sorts an active object into one of three forms: a particle outside Bullet, a body with
// followers, or static followers only. Changes are made by tearing down and building anew, so the
// code below never has to convert one form into another.
void PhysicsBackend::BuildObject(GameObject& object) {
    if (!object.activeInHierarchy()) {
        return;
    }
    GatherObject(object);
    if (mScratchSlots.empty() && mScratchBody < 0) {
        return;
    }
    // An object queued twice since the last sync is built once.
    uint32_t& stamp = mScratchSlots.empty() ? mBodies[static_cast<size_t>(mScratchBody)].builtStamp
                                            : mColliders[static_cast<size_t>(mScratchSlots[0])].builtStamp;
    if (stamp == mSyncStamp) {
        return;
    }
    stamp = mSyncStamp;
    TearDownObject(object); // gathers again, leaving the scratch lists as they were
    const int bodySlot = mScratchBody;
    const Rigidbody* body = bodySlot >= 0 ? mBodies[static_cast<size_t>(bodySlot)].body : nullptr;
    if (IsParticle(body)) {
        AddParticle(object, mScratchSlots[0], bodySlot);
        return;
    }
    if (body) {
        BuildBody(object, bodySlot);
        return;
    }
    mScratchColliders.clear();
    for (const int slot : mScratchSlots) {
        mScratchColliders.push_back(mColliders[static_cast<size_t>(slot)].collider);
    }
    for (Collider* collider : mScratchColliders) {
        BuildFollower(object, collider->mSlot, -1);
    }
}

// Resets the fields a reused record carries over. `object`, `parked`, `compound` and `empty` stay
// as they are: a parked record brings its Bullet object along, and AddToBullet tells by `parked`
// how to bring it back. May grow mRecords, so references to records taken before the call may not
// hold.
int PhysicsBackend::NewRecord(RecordKind kind, GameObject& owner, int reserved) {
    // A reserved record is on no free list; a follower takes a parked one before a fresh one.
    const int index = reserved >= 0                                        ? reserved
                      : kind == RecordKind::Follower && mParkedRecord >= 0 ? TakeSlot(mRecords, mParkedRecord)
                                                                           : TakeSlot(mRecords, mFreeRecord);
    Record& record = mRecords[static_cast<size_t>(index)];
    record.kind = kind;
    record.owner = &owner;
    record.body = -1;
    record.layer = owner.layer();
    record.trigger = record.dynamic = record.moved = false;
    record.preVelocity = glm::vec3(0.0f);
    record.colliders.clear();
    record.nextFree = -1;
    return index;
}

// Makes one rigid body from the colliders that join it, then a follower for each of the others.
// The shape comes first, then the placing, the settings and the velocities, and the body enters
// the world last, complete for the pair filter to judge.
void PhysicsBackend::BuildBody(GameObject& object, int bodySlot) {
    const Rigidbody& body = *mBodies[static_cast<size_t>(bodySlot)].body;
    // Solid colliders make the body; triggers beside them, and meshes, follow it on their own.
    mScratchColliders.clear();
    bool anySolid = false;
    for (const int slot : mScratchSlots) {
        const Collider& c = *mColliders[static_cast<size_t>(slot)].collider;
        anySolid = anySolid || (!c.isTrigger() && c.shape() != Collider::Shape::Mesh);
    }
    const int index = NewRecord(RecordKind::Body, object);
    {
        Record& record = mRecords[static_cast<size_t>(index)];
        record.body = bodySlot;
        record.dynamic = !body.isKinematic();
        for (const int slot : mScratchSlots) {
            Collider& c = *mColliders[static_cast<size_t>(slot)].collider;
            // With a solid collider present, anySolid is true and the non-triggers join; without
            // one it is false and the triggers join. A solid box beside a trigger sphere gives a
            // body of the box and a follower for the sphere; the sphere alone becomes the body
            // itself, as a trigger.
            const bool joins = c.shape() != Collider::Shape::Mesh && c.isTrigger() != anySolid;
            if (joins) {
                record.colliders.push_back(slot);
            } else {
                mScratchColliders.push_back(&c);
            }
        }
        record.trigger = !anySolid && !record.colliders.empty();
    }
    ShapeRecord(index, object.transform().lossyScale(), true);
    Record& record = mRecords[static_cast<size_t>(index)];
    // The compound exists only for two or more colliders. A body without any (or with meshes
    // alone) gets the empty shape, so it still moves and carries its followers.
    btCollisionShape* shape = record.compound ? record.compound.get()
                              : record.colliders.empty()
                                  ? static_cast<btCollisionShape*>(record.empty.get())
                                  : mColliders[static_cast<size_t>(record.colliders[0])].shape.shape();
    // Mass 0 is a placeholder until ApplyBodySettings. Bullet marks a body made with it as static,
    // which is why the static flag is taken off below.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
    auto rigid = std::make_unique<btRigidBody>(info);
    int flags = rigid->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT);
    if (body.isKinematic()) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    if (record.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    rigid->setCollisionFlags(flags);
    // A body that never falls asleep needs no waking when it is moved, pushed or given a velocity,
    // and its contacts are found in each step.
    rigid->setActivationState(DISABLE_DEACTIVATION);
    record.object = std::move(rigid);
    // Before the settings, because ApplyMass turns the inertia into world space with the body's
    // rotation.
    PlaceRecord(record);
    ApplyBodySettings(record, body);
    auto* rigidBody = static_cast<btRigidBody*>(record.object.get());
    // The velocity the component kept while it had no body, saved by DestroyRecord or set by
    // SetVelocity. Frozen axes are cut to zero, since Bullet takes a velocity as given.
    rigidBody->setLinearVelocity(ToBt(body.mVelocity * LinearFactor(body.constraints())));
    rigidBody->setAngularVelocity(ToBt(body.mAngularVelocity * AngularFactor(body.constraints())));
    record.seenVersion = object.transform().version();
    AddToBullet(index);
    mBodies[static_cast<size_t>(bodySlot)].record = index;
    // Last, because NewRecord inside may grow mRecords and leave `record` dangling; it must not be
    // used from here on.
    for (Collider* follower : mScratchColliders) {
        BuildFollower(object, follower->mSlot, bodySlot);
    }
}

// Gives one collider a collision object of its own. The record comes from a reservation for this
// collider, from the parked list or from the free list; the first two bring an object that is
// already in the world, which is renewed rather than added.
void PhysicsBackend::BuildFollower(GameObject& object, int colliderSlot, int bodySlot) {
    ColliderSlot& colliderRecord = mColliders[static_cast<size_t>(colliderSlot)];
    const int index =
        NewRecord(RecordKind::Follower, object, TakeReservation(*colliderRecord.collider, colliderRecord));
    {
        Record& record = mRecords[static_cast<size_t>(index)];
        record.body = bodySlot;
        record.colliders.push_back(colliderSlot);
        record.trigger = mColliders[static_cast<size_t>(colliderSlot)].collider->isTrigger();
    }
    ShapeRecord(index, object.transform().lossyScale(), true);
    Record& record = mRecords[static_cast<size_t>(index)];
    btCollisionShape* shape = mColliders[static_cast<size_t>(colliderSlot)].shape.shape();
    // ShapeRecord has already linked the slot to this record, so the link is undone. The record
    // goes back to the list that fits its state: a parked one keeps its object in the world,
    // waiting for the next follower.
    if (!shape) {
        mColliders[static_cast<size_t>(colliderSlot)].record = -1;
        record.colliders.clear();
        record.owner = nullptr;
        int& freeList = record.parked ? mParkedRecord : mFreeRecord;
        record.nextFree = freeList;
        freeList = index;
        return; // a mesh without triangles has nothing to collide
    }
    if (record.parked) {
        Renew(*record.object);
    } else {
        record.object = std::make_unique<btCollisionObject>();
    }
    btCollisionObject* collisionObject = record.object.get();
    collisionObject->setCollisionShape(shape);
    // A follower on a body moves with it (kinematic); one without is static.
    int flags = bodySlot >= 0 ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (record.trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    collisionObject->setCollisionFlags(flags);
    if (bodySlot >= 0) {
        collisionObject->setActivationState(DISABLE_DEACTIVATION);
    }
    PlaceRecord(record);
    record.seenVersion = object.transform().version();
    AddToBullet(index);
}

// Brings the shapes of a record to `scale` and links each collider slot to the record. With
// `building` set a compound is made anew; without it the existing one is updated in place, so a
// scale change keeps the Bullet object and its shape.
void PhysicsBackend::ShapeRecord(int index, const glm::vec3& scale, bool building) {
    Record& record = mRecords[static_cast<size_t>(index)];
    record.scale = scale;
    for (size_t i = 0; i < record.colliders.size(); ++i) {
        ColliderSlot& slot = mColliders[static_cast<size_t>(record.colliders[i])];
        if (slot.shapeStale || !slot.shape.built()) {
            slot.shape.Build(*slot.collider);
            slot.shapeStale = false;
        }
        slot.shape.Fit(*slot.collider, scale);
        slot.record = index;
        // The same number is the place in record.colliders and the child's index in the compound.
        // ColliderAt and PlaceCollider depend on the two orders being equal.
        slot.child = static_cast<int>(i);
    }
    if (record.colliders.size() == 1) {
        // A single shape hangs directly on the object, so the collider's center becomes part of
        // the object's transform (see ObjectFrame). With several, the record's offset is zero and
        // each child carries its own.
        record.offset = mColliders[static_cast<size_t>(record.colliders[0])].shape.offset;
        if (!building && record.object) {
            record.object->setCollisionShape(
                mColliders[static_cast<size_t>(record.colliders[0])].shape.shape());
        }
        return;
    }
    record.offset = glm::vec3(0.0f);
    if (record.colliders.empty()) {
        if (!record.empty) {
            record.empty = std::make_unique<btEmptyShape>();
        }
        return;
    }
    if (building) {
        // False leaves out the compound's internal bounding tree; the second argument makes room
        // for the children at once.
        record.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(record.colliders.size()));
        for (const int slot : record.colliders) {
            const bullet::ColliderShape& shape = mColliders[static_cast<size_t>(slot)].shape;
            record.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(shape.offset)),
                                           shape.shape());
        }
        return;
    }
    for (size_t i = 0; i < record.colliders.size(); ++i) {
        const bullet::ColliderShape& shape = mColliders[static_cast<size_t>(record.colliders[i])].shape;
        // False puts off the bounds, which are computed once after the loop instead of once for
        // each child. That call is needed even when no child moved, as the children may have a new
        // size.
        record.compound->updateChildTransform(
            static_cast<int>(i), btTransform(btQuaternion::getIdentity(), ToBt(shape.offset)), false);
    }
    record.compound->recalculateLocalAabb();
}

void PhysicsBackend::AddToBullet(int index) {
    Record& record = mRecords[static_cast<size_t>(index)];
    // Must come before the object enters the world: adding it or moving its bounds can call the
    // pair filter, which finds the record by this index. The record's owner, layer, flags and
    // colliders have to be set by then too.
    record.object->setUserIndex(index);
    if (record.parked) {
        // Already in the world with the filter it entered with; only its bounds are new. A pair made while
        // parked would keep the collision algorithm of the empty shape.
        record.parked = false;
        --mParkedCount;
        mWorld->updateSingleAabb(record.object.get());
        mBroadphase->getOverlappingPairCache()->cleanProxyFromPairs(record.object->getBroadphaseHandle(),
                                                                    mDispatcher.get());
    } else if (record.kind == RecordKind::Body) {
        // Group 1 and mask -1 decide nothing for pairs, since PairFilter is asked instead.
        mWorld->addRigidBody(static_cast<btRigidBody*>(record.object.get()), 1, -1);
        // Bullet hands world gravity to bodies as they enter; ours decides per body.
        ApplyBodySettings(record, *mBodies[static_cast<size_t>(record.body)].body);
    } else {
        mWorld->addCollisionObject(record.object.get(), 1, -1);
    }
    record.live = true;
}

// Takes a record out of play. A body's velocity returns to its component; a follower's object is
// parked while there is room, and otherwise removed. The record ends on the free list that
// matches, with no colliders and no owner.
void PhysicsBackend::DestroyRecord(int index) {
    Record& record = mRecords[static_cast<size_t>(index)];
    if (record.kind == RecordKind::Body && record.body >= 0) {
        BodySlot& slot = mBodies[static_cast<size_t>(record.body)];
        if (slot.body && record.object) {
            // The body's motion lives on in the component until it enters the world again.
            const auto* rigid = static_cast<const btRigidBody*>(record.object.get());
            slot.body->mVelocity = ToGlm(rigid->getLinearVelocity());
            slot.body->mAngularVelocity = ToGlm(rigid->getAngularVelocity());
        }
        slot.record = -1;
    }
    for (const int slot : record.colliders) {
        mColliders[static_cast<size_t>(slot)].record = -1;
    }
    // Only followers are parked, since Renew can reset a plain collision object but not a rigid
    // body. Reserved records count in mParkedCount too, so while many of them wait, fewer are
    // parked here.
    const bool park =
        record.kind == RecordKind::Follower && record.object && mParkedCount < kMaxParkedFollowers;
    if (park) {
        ParkRecord(record);
    } else {
        RemoveFromWorld(record);
    }
    // Only now, when the object has either left the world or been given the shared empty shape;
    // until then Bullet still points to the compound.
    record.compound.reset();
    record.colliders.clear();
    record.owner = nullptr;
    record.live = false;
    int& freeList = park ? mParkedRecord : mFreeRecord;
    record.nextFree = freeList;
    freeList = index;
}

void PhysicsBackend::ParkRecord(Record& record) {
    // With no colliders the record passes no pair filter, ray or overlap callback; the pairs it had go now,
    // and the shared empty shape stands in for its own, which may go with its collider. It waits far from
    // play: Bullet's broadphase looks for new pairs only for a proxy that leaves its old bounds, so the
    // next follower's placing it must be such a move.
    btCollisionObject& object = *record.object;
    mBroadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(
        object.getBroadphaseHandle(), mDispatcher.get());
    object.setCollisionShape(mParkedShape.get());
    object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    object.setWorldTransform(btTransform(btQuaternion::getIdentity(), kParkedAt));
    mWorld->updateSingleAabb(&object);
    record.parked = true;
    ++mParkedCount;
}

// Prepares the Bullet side of an object and its children ahead of time: for each convex collider
// on an object without a Rigidbody, a parked record and a built shape, which BuildFollower claims
// when the collider is first built. Children are visited even under an object that has a body.
void PhysicsBackend::ReserveFor(GameObject& object) {
    if (!object.GetComponent<Rigidbody>()) {
        for (const auto& component : object.components()) {
            const auto* collider = dynamic_cast<const Collider*>(component.get());
            if (!collider || !component->IsAlive() || collider->shape() == Collider::Shape::Mesh) {
                continue;
            }
            // Built only to make its convex shape, which moves into the reservation; the rest of
            // this ColliderShape is dropped.
            bullet::ColliderShape shape;
            shape.Build(*collider);
            mReservations.push_back(
                Reservation{Ref<GameObject>(&object), collider, NewParkedRecord(), shape.TakeConvex()});
        }
    }
    for (int i = 0; i < object.transform().childCount(); ++i) {
        ReserveFor(object.transform().GetChild(i).gameObject());
    }
}

// The record is on neither free list, so nothing but its reservation can hand it out.
int PhysicsBackend::NewParkedRecord() {
    const int index = TakeSlot(mRecords, mFreeRecord);
    Record& record = mRecords[static_cast<size_t>(index)];
    record.kind = RecordKind::Follower;
    record.owner = nullptr;
    record.body = -1;
    record.colliders.clear();
    record.colliders.reserve(1); // the follower's one collider
    record.live = false;
    record.nextFree = -1;
    record.object = std::make_unique<btCollisionObject>();
    record.object->setCollisionShape(mParkedShape.get());
    record.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), kParkedAt));
    // Set before the object is added, because the filter looks the record up by it. The record has
    // no colliders, so no pair is made.
    record.object->setUserIndex(index);
    mWorld->addCollisionObject(record.object.get(), 1, -1);
    ParkRecord(record);
    return index;
}

// Returns the record reserved for this collider and moves its spare shape into the slot, or
// returns -1 when there is none. On the way it releases reservations whose owner is gone. Entries
// are removed by moving the last one into the gap, so their order changes.
int PhysicsBackend::TakeReservation(const Collider& collider, ColliderSlot& slot) {
    for (size_t i = 0; i < mReservations.size();) {
        Reservation& reservation = mReservations[i];
        if (!reservation.owner) {
            // The last reservation may now stand at i, so i is not advanced and that one is looked
            // at next.
            ReleaseReservation(i);
            continue;
        }
        if (reservation.collider != &collider) {
            ++i;
            continue;
        }
        const int record = reservation.record;
        slot.shape.Adopt(std::move(reservation.shape));
        // Adopt hands over storage only; the shape still has to be built for the collider as it is
        // now.
        slot.shapeStale = true;
        // Skips moving an element onto itself when the match is the last one.
        if (i + 1 != mReservations.size()) {
            reservation = std::move(mReservations.back());
        }
        mReservations.pop_back();
        return record;
    }
    return -1;
}

// The object leaves the world, so the record goes to mFreeRecord and not to the parked list, whose
// records must have an object in the world.
void PhysicsBackend::ReleaseReservation(size_t index) {
    Record& record = mRecords[static_cast<size_t>(mReservations[index].record)];
    RemoveFromWorld(record);
    record.nextFree = mFreeRecord;
    mFreeRecord = mReservations[index].record;
    if (index + 1 != mReservations.size()) {
        mReservations[index] = std::move(mReservations.back());
    }
    mReservations.pop_back();
}

// Can be called for any record: without an object there is nothing to remove, and the parked count
// drops only for a parked one. It does not touch the free lists; the caller does.
void PhysicsBackend::RemoveFromWorld(Record& record) {
    if (record.object) {
        if (record.kind == RecordKind::Body) {
            mWorld->removeRigidBody(static_cast<btRigidBody*>(record.object.get()));
        } else {
            mWorld->removeCollisionObject(record.object.get());
        }
    }
    record.object.reset();
    if (record.parked) {
        record.parked = false;
        --mParkedCount;
    }
}

// ---------------------------------------------------------------------------------------------- Settings

void PhysicsBackend::ApplyMass(Record& record, const Rigidbody& body) {
    auto* rigid = static_cast<btRigidBody*>(record.object.get());
    if (body.isKinematic()) {
        rigid->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    } else {
        // Stands for a body without a shape of its own, which has nothing to calculate an inertia
        // from: mass 2 gives (2, 2, 2).
        btVector3 inertia(body.mass(), body.mass(), body.mass());
        if (!record.colliders.empty()) {
            rigid->getCollisionShape()->calculateLocalInertia(body.mass(), inertia);
        }
        rigid->setMassProps(body.mass(), inertia);
    }
    // setMassProps stores the inertia in the body's own axes; this turns it into world space.
    rigid->updateInertiaTensor();
}

// Sets all that Bullet needs to know of the component's settings, so it can be called again after
// any change. The record must be a body's and already have its object. The damping is worked out
// for the step length in mStepSeconds at the time of the call.
void PhysicsBackend::ApplyBodySettings(Record& record, const Rigidbody& body) {
    auto* rigid = static_cast<btRigidBody*>(record.object.get());
    ApplyMass(record, body);
    rigid->setDamping(BulletDamping(body.drag(), mStepSeconds),
                      BulletDamping(body.angularDrag(), mStepSeconds));
    rigid->setLinearFactor(ToBt(LinearFactor(body.constraints())));
    rigid->setAngularFactor(ToBt(AngularFactor(body.constraints())));
    if (body.useGravity() && !body.isKinematic()) {
        // The flag tells Bullet to leave this body alone when it hands out the world's gravity, so
        // a body without gravity stays that way when the world's changes.
        rigid->setFlags(rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid->setGravity(ToBt(mGravity));
    } else {
        rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

void PhysicsBackend::BodySettingsChanged(Rigidbody& body) {
    if (body.mSlot < 0) {
        return;
    }
    const BodySlot& slot = mBodies[static_cast<size_t>(body.mSlot)];
    if (slot.record >= 0) {
        Record& record = mRecords[static_cast<size_t>(slot.record)];
        ApplyBodySettings(record, body);
        auto* rigid = static_cast<btRigidBody*>(record.object.get());
        // An axis frozen just now stops at once: its factor is 0, and the factor alone would not
        // take away the velocity the body already has.
        rigid->setLinearVelocity(rigid->getLinearVelocity() * ToBt(LinearFactor(body.constraints())));
        rigid->setAngularVelocity(rigid->getAngularVelocity() * ToBt(AngularFactor(body.constraints())));
    } else if (slot.particle >= 0) {
        ApplyParticleSettings(mParticles[static_cast<size_t>(slot.particle)], body);
    }
}

// The velocity lives in one of three places: in Bullet while the body has a record, in the
// particle while it is one, and otherwise in the component. The setters and the angular versions
// choose the same way.
glm::vec3 PhysicsBackend::Velocity(const Rigidbody& body) const {
    if (body.mSlot >= 0) {
        const BodySlot& slot = mBodies[static_cast<size_t>(body.mSlot)];
        if (slot.record >= 0) {
            return ToGlm(
                static_cast<const btRigidBody*>(mRecords[static_cast<size_t>(slot.record)].object.get())
                    ->getLinearVelocity());
        }
        if (slot.particle >= 0) {
            return mParticles[static_cast<size_t>(slot.particle)].velocity;
        }
    }
    return body.mVelocity;
}

void PhysicsBackend::SetVelocity(Rigidbody& body, const glm::vec3& velocity) {
    // Frozen axes are cut to zero wherever the value is stored, as setLinearVelocity does not
    // apply the linear factor by itself.
    const glm::vec3 allowed = velocity * LinearFactor(body.constraints());
    if (body.mSlot >= 0) {
        const BodySlot& slot = mBodies[static_cast<size_t>(body.mSlot)];
        if (slot.record >= 0) {
            static_cast<btRigidBody*>(mRecords[static_cast<size_t>(slot.record)].object.get())
                ->setLinearVelocity(ToBt(allowed));
            return;
        }
        if (slot.particle >= 0) {
            mParticles[static_cast<size_t>(slot.particle)].velocity = allowed;
            return;
        }
    }
    body.mVelocity = allowed;
}

glm::vec3 PhysicsBackend::AngularVelocity(const Rigidbody& body) const {
    if (body.mSlot >= 0) {
        const BodySlot& slot = mBodies[static_cast<size_t>(body.mSlot)];
        if (slot.record >= 0) {
            return ToGlm(
                static_cast<const btRigidBody*>(mRecords[static_cast<size_t>(slot.record)].object.get())
                    ->getAngularVelocity());
        }
        if (slot.particle >= 0) {
            return mParticles[static_cast<size_t>(slot.particle)].angularVelocity;
        }
    }
    return body.mAngularVelocity;
}

void PhysicsBackend::SetAngularVelocity(Rigidbody& body, const glm::vec3& velocity) {
    const glm::vec3 allowed = velocity * AngularFactor(body.constraints());
    if (body.mSlot >= 0) {
        const BodySlot& slot = mBodies[static_cast<size_t>(body.mSlot)];
        if (slot.record >= 0) {
            static_cast<btRigidBody*>(mRecords[static_cast<size_t>(slot.record)].object.get())
                ->setAngularVelocity(ToBt(allowed));
            return;
        }
        if (slot.particle >= 0) {
            mParticles[static_cast<size_t>(slot.particle)].angularVelocity = allowed;
            return;
        }
    }
    body.mAngularVelocity = allowed;
}

// Calls add up until the next step. A particle takes them at once; for a body, and for one with no
// Bullet side yet, they wait in the component until ApplyPendingMotion uses and clears them.
void PhysicsBackend::AddForce(Rigidbody& body, const glm::vec3& stepForce, const glm::vec3& velocityChange) {
    if (body.mSlot >= 0) {
        const BodySlot& slot = mBodies[static_cast<size_t>(body.mSlot)];
        if (slot.particle >= 0) {
            Particle& particle = mParticles[static_cast<size_t>(slot.particle)];
            particle.force += stepForce;
            particle.velocityChange += velocityChange;
            return;
        }
    }
    body.mPendingForce += stepForce;
    body.mPendingVelocityChange += velocityChange;
}

// The collider must be registered, as its slot is used unchecked. The shape is built anew with the
// whole object at the next sync.
void PhysicsBackend::ColliderShapeChanged(Collider& collider) {
    mColliders[static_cast<size_t>(collider.mSlot)].shapeStale = true;
    ObjectChanged(collider.gameObject());
}

// Bodies need no mark here: ApplyPendingMotion checks their move flags in each step.
void PhysicsBackend::MoveRequested(Rigidbody& body) {
    if (body.mSlot >= 0) {
        const BodySlot& slot = mBodies[static_cast<size_t>(body.mSlot)];
        if (slot.particle >= 0) {
            mParticles[static_cast<size_t>(slot.particle)].moved = true;
        }
    }
}

void PhysicsBackend::SetGravity(const glm::vec3& gravity) {
    // Stored first, because ApplyBodySettings reads it for each body below.
    mGravity = gravity;
    mWorld->setGravity(ToBt(gravity));
    for (Record& record : mRecords) {
        if (record.live && record.kind == RecordKind::Body) {
            ApplyBodySettings(record, *mBodies[static_cast<size_t>(record.body)].body);
        }
    }
}

// Both layers index the matrix directly and must lie within it. The matrix stays symmetric, so
// LayersCollide gives the same answer in either order; with the two layers equal, both lines
// change the same bit.
void PhysicsBackend::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // With `ignore` true and the layers already apart, this compares false with false and returns,
    // which saves rebuilding each object of both layers.
    if (LayersCollide(layerA, layerB) == !ignore) {
        return;
    }
    if (ignore) {
        mCollidesWith[static_cast<size_t>(layerA)] &= ~LayerBit(layerB);
        mCollidesWith[static_cast<size_t>(layerB)] &= ~LayerBit(layerA);
    } else {
        mCollidesWith[static_cast<size_t>(layerA)] |= LayerBit(layerB);
        mCollidesWith[static_cast<size_t>(layerB)] |= LayerBit(layerA);
    }
    // Rebuilt objects get fresh broad-phase proxies, which Bullet filters anew (and the water rule is
    // decided again).
    for (const ColliderSlot& slot : mColliders) {
        if (slot.collider) {
            const int layer = slot.collider->gameObject().layer();
            if (layer == layerA || layer == layerB) {
                ObjectChanged(slot.collider->gameObject());
            }
        }
    }
}

// ------------------------------------------------------------------------------------------------- Sync

btTransform PhysicsBackend::ObjectFrame(const Transform& transform, const glm::vec3& offset) const {
    const glm::quat rotation = transform.rotation();
    // The offset turns with the object: offset (0, 1, 0) on an object rolled 90 degrees about z
    // lands at (-1, 0, 0) from its position.
    return btTransform(ToBt(rotation), ToBt(transform.position() + rotation * offset));
}

// Puts the Bullet object where the Transform says. For a body the interpolation transform moves
// along, which makes it a jump: Bullet works out a kinematic body's velocity from the difference
// between the two.
void PhysicsBackend::PlaceRecord(Record& record) {
    const btTransform frame = ObjectFrame(record.owner->transform(), record.offset);
    record.object->setWorldTransform(frame);
    if (record.kind == RecordKind::Body) {
        static_cast<btRigidBody*>(record.object.get())->setInterpolationWorldTransform(frame);
    }
}

// Carries a Transform changed by the game into Bullet; an unchanged version costs one comparison.
// With forStep, pending forces and moves are applied too, and the bounds are left to Bullet, which
// updates them in the step.
void PhysicsBackend::SyncRecord(int index, bool forStep) {
    Record& record = mRecords[static_cast<size_t>(index)];
    const Transform& transform = record.owner->transform();
    if (transform.version() != record.seenVersion) {
        const glm::vec3 scale = transform.lossyScale();
        if (scale != record.scale) {
            ShapeRecord(index, scale, false);
            if (record.kind == RecordKind::Body) {
                // The inertia was calculated for the old size.
                ApplyMass(record, *mBodies[static_cast<size_t>(record.body)].body);
            }
            // Contact points cached for the old size would linger; the next step finds fresh ones.
            mBroadphase->getOverlappingPairCache()->cleanProxyFromPairs(record.object->getBroadphaseHandle(),
                                                                        mDispatcher.get());
        }
        PlaceRecord(record);
        record.seenVersion = transform.version();
        if (!forStep) {
            mWorld->updateSingleAabb(record.object.get());
        }
    }
    if (forStep && record.kind == RecordKind::Body) {
        ApplyPendingMotion(record, *mBodies[static_cast<size_t>(record.body)].body);
    }
}

// Uses up what the game asked of the body since the last step, in a fixed order: moves, force,
// velocity change, floor drag. The record's velocity is noted last, so contacts report it with all
// but the force and gravity of this step.
void PhysicsBackend::ApplyPendingMotion(Record& record, Rigidbody& body) {
    auto* rigid = static_cast<btRigidBody*>(record.object.get());
    if (body.mHasMovePosition || body.mHasMoveRotation) {
        btTransform frame = rigid->getWorldTransform();
        const glm::quat rotation = body.mHasMoveRotation ? body.mMoveRotation : ToGlm(frame.getRotation());
        const glm::vec3 origin =
            body.mHasMovePosition ? body.mMovePosition : ToGlm(frame.getOrigin()) - rotation * record.offset;
        frame = btTransform(ToBt(rotation), ToBt(origin + rotation * record.offset));
        rigid->setWorldTransform(frame);
        if (!body.isKinematic()) {
            rigid->setInterpolationWorldTransform(frame); // kinematic bodies sweep there instead
        }
        body.mHasMovePosition = body.mHasMoveRotation = false;
        // Has WriteBack copy the pose to the Transform even for a kinematic body, which it would
        // otherwise pass over.
        record.moved = true;
    }
    if (body.mPendingForce != glm::vec3(0.0f)) {
        // Bullet clears forces after the step, so this acts for one step only.
        rigid->applyCentralForce(ToBt(body.mPendingForce));
        body.mPendingForce = glm::vec3(0.0f);
    }
    if (body.mPendingVelocityChange != glm::vec3(0.0f)) {
        // applyCentralForce applies the linear factor itself, but a velocity is set as given, so
        // the frozen axes are taken out here.
        rigid->setLinearVelocity(rigid->getLinearVelocity() +
                                 ToBt(body.mPendingVelocityChange * LinearFactor(body.constraints())));
        body.mPendingVelocityChange = glm::vec3(0.0f);
    }
    // Pulls the horizontal velocity toward the floor's and leaves y alone. With walk.x = 2,
    // velocity.x = 6 and keep = 0.75, the result is 2 + 4 * 0.75 = 5. `standing` is what
    // ReadManifolds last found, so the drag follows the contacts by one step.
    if (body.floorDrag() > 0.0f && record.standing && !body.isKinematic()) {
        btVector3 velocity = rigid->getLinearVelocity();
        const float keep = FloorDragFactor(body.floorDrag(), mStepSeconds);
        const glm::vec3& walk = body.floorVelocity();
        velocity.setX(walk.x + (velocity.x() - walk.x) * keep);
        velocity.setZ(walk.z + (velocity.z() - walk.z) * keep);
        rigid->setLinearVelocity(velocity);
    }
    record.preVelocity = ToGlm(rigid->getLinearVelocity());
}

// Brings Bullet up to date for a query between steps. New and changed objects are built first, so
// the query sees them. Pending forces and moves stay pending for the next Step.
void PhysicsBackend::Sync() {
    ProcessDirty();
    for (size_t i = 0; i < mRecords.size(); ++i) {
        if (mRecords[i].live) {
            SyncRecord(static_cast<int>(i), false);
        }
    }
    if (mAabbsStale) {
        mWorld->updateAabbs(); // bodies moved by the last step
        mAabbsStale = false;
    }
}

// Copies poses from Bullet to the Transforms: for dynamic bodies after each step, for kinematic
// ones only after a requested move. It undoes ObjectFrame: with offset (0, 1, 0), no rotation and
// the Bullet body at y = 3, the object goes to y = 2.
void PhysicsBackend::WriteBack() {
    for (Record& record : mRecords) {
        if (!record.live || record.kind != RecordKind::Body || !(record.dynamic || record.moved)) {
            continue;
        }
        record.moved = false;
        const btTransform& frame = record.object->getWorldTransform();
        const glm::quat rotation = ToGlm(frame.getRotation());
        Transform& transform = record.owner->transform();
        transform.SetPositionAndRotation(ToGlm(frame.getOrigin()) - rotation * record.offset, rotation);
        // The write itself changes the version; noting it keeps the next sync from taking it for a
        // move by the game. Followers on the same object keep their older version on purpose of
        // this scheme, so the next sync moves them after the body.
        record.seenVersion = transform.version();
    }
}

// ------------------------------------------------------------------------------------------------- Step

void PhysicsBackend::Step(float stepSeconds) {
    if (mEvents.open()) {
        mEvents.Dispatch(); // stepped by hand without delivering: deliver before the next step
    }
    mStepSeconds = stepSeconds;
    ProcessDirty();
    for (size_t i = 0; i < mRecords.size(); ++i) {
        if (mRecords[i].live) {
            SyncRecord(static_cast<int>(i), true);
        }
    }
    SyncParticles();
    if (!mParticles.empty()) {
        // Tested at the poses the step starts from, as Bullet tests its own bodies.
        PlaceTargets();
        BuildGrid();
        DetectParticles();
    }
    // With 0 substeps Bullet does not split or accumulate time but simulates exactly one step of
    // the given length.
    mWorld->stepSimulation(stepSeconds, 0, stepSeconds);
    ReadManifolds();
    IntegrateParticles(stepSeconds);
    WriteBack();
    WriteBackParticles();
    // Bullet updates the bounds before it moves the bodies, so after the step they belong to the
    // old poses.
    mAabbsStale = true;
    mEvents.Merge();
}

const PhysicsBackend::Record& PhysicsBackend::RecordOf(const btCollisionObject& object) const {
    return mRecords[static_cast<size_t>(object.getUserIndex())];
}

// childIndex matters only for a record with several colliders. For a single one it is ignored, as
// it may then be a triangle's number in a mesh. Null when the index fits no child.
Collider* PhysicsBackend::ColliderAt(const btCollisionObject& object, int childIndex) const {
    const Record& record = RecordOf(object);
    if (record.colliders.size() == 1) {
        return mColliders[static_cast<size_t>(record.colliders[0])].collider;
    }
    if (childIndex < 0 || childIndex >= static_cast<int>(record.colliders.size())) {
        return nullptr;
    }
    return mColliders[static_cast<size_t>(record.colliders[static_cast<size_t>(childIndex)])].collider;
}

// The velocity from before the solver, so that a contact tells how fast the two met and not how
// they parted. A follower reports that of its body's record; a static one reports zero.
glm::vec3 PhysicsBackend::RecordVelocity(const Record& record) const {
    if (record.kind == RecordKind::Body) {
        return record.preVelocity;
    }
    if (record.body >= 0) {
        const BodySlot& slot = mBodies[static_cast<size_t>(record.body)];
        if (slot.record >= 0) {
            return mRecords[static_cast<size_t>(slot.record)].preVelocity;
        }
    }
    return glm::vec3(0.0f);
}

// Turns the contact points Bullet found in the step into contacts for mEvents, and notes which
// records stand on something. Manifolds without points belong to pairs whose bounds meet while the
// shapes do not touch.
void PhysicsBackend::ReadManifolds() {
    // Cleared for all records first, since one touched by nothing appears in no manifold and would
    // otherwise keep standing.
    for (Record& record : mRecords) {
        record.standing = false;
    }
    const int manifolds = mDispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold& manifold = *mDispatcher->getManifoldByIndexInternal(m);
        const int points = manifold.getNumContacts();
        if (points == 0) {
            continue;
        }
        const Record& record0 = RecordOf(*manifold.getBody0());
        const Record& record1 = RecordOf(*manifold.getBody1());
        const bool trigger = record0.trigger || record1.trigger;
        const bool single = record0.colliders.size() == 1 && record1.colliders.size() == 1;
        const glm::vec3 velocity0 = RecordVelocity(record0);
        const glm::vec3 velocity1 = RecordVelocity(record1);
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            // A trigger pair counts while the shapes truly overlap; solid pairs keep Bullet's margin, so
            // that a body resting on the floor stays in contact.
            if (trigger && point.getDistance() > 0.0f) {
                continue;
            }
            Collider* collider0 = ColliderAt(*manifold.getBody0(), point.m_index0);
            Collider* collider1 = ColliderAt(*manifold.getBody1(), point.m_index1);
            if (!collider0 || !collider1) {
                continue;
            }
            detail::ContactEvents::Contact contact;
            // The collider with the lower id is always `a`, whichever way round Bullet holds the
            // pair. With ids 9 for body 0 and 4 for body 1, `a` is body 1's collider, the
            // velocities swap and the normal is negated.
            const bool zeroIsA = collider0->InstanceId() < collider1->InstanceId();
            contact.a = zeroIsA ? collider0 : collider1;
            contact.b = zeroIsA ? collider1 : collider0;
            contact.trigger = trigger;
            contact.velocityA = zeroIsA ? velocity0 : velocity1;
            contact.velocityB = zeroIsA ? velocity1 : velocity0;
            if (!trigger) {
                // Bullet's normal points from body 1 toward body 0.
                const glm::vec3 normalTowardBody0 = ToGlm(point.m_normalWorldOnB);
                contact.hasPoint = true;
                contact.point =
                    0.5f * (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB()));
                contact.normalTowardA = zeroIsA ? normalTowardBody0 : -normalTowardBody0;
                contact.separation = point.getDistance();
                // An upward normal means body 0 rests on body 1; a downward one means the reverse.
                // Walls give a y near 0 and make neither stand.
                if (normalTowardBody0.y > bullet::kStandingNormalY) {
                    mRecords[static_cast<size_t>(manifold.getBody0()->getUserIndex())].standing = true;
                } else if (-normalTowardBody0.y > bullet::kStandingNormalY) {
                    mRecords[static_cast<size_t>(manifold.getBody1()->getUserIndex())].standing = true;
                }
            }
            mEvents.AddContact(contact);
            // With a compound involved, the other points may belong to other colliders, so all of
            // them are read.
            if (trigger && single) {
                break; // one overlap is all a trigger pair needs
            }
        }
        if (trigger) {
            // Bullet keeps contact points across steps and drops them only once they drift apart; a
            // volume passing straight through keeps a stale point from its entry side. Triggers start
            // each step from fresh points.
            manifold.clearManifold();
        }
    }
}

// ---------------------------------------------------------------------------------------------- Queries

bullet::WorldShape PhysicsBackend::PlaceCollider(int colliderSlot) const {
    const ColliderSlot& slot = mColliders[static_cast<size_t>(colliderSlot)];
    const Record& record = mRecords[static_cast<size_t>(slot.record)];
    btTransform frame = record.object->getWorldTransform();
    if (record.compound) {
        frame = frame * record.compound->getChildTransform(slot.child);
    }
    return bullet::PlaceShape(slot.shape, frame);
}

// Fills `out` with each collider that touches the sphere, from Bullet and from the particles,
// after clearing what it held.
void PhysicsBackend::OverlapSphere(const glm::vec3& center, float radius, uint32_t layerMask,
                                   std::vector<Collider*>& out) {
    out.clear();
    // Written this way round so that a NaN radius is turned away too; a radius of 0 tests a point.
    if (!(radius >= 0.0f)) {
        return;
    }
    Sync();
    OverlapCallback callback(*this, center, radius, layerMask, out);
    const glm::vec3 reach(radius);
    mBroadphase->aabbTest(ToBt(center - reach), ToBt(center + reach), callback);
    QueryParticles(center, radius, layerMask, out);
    // The tree's order depends on how it was built up, so the result is sorted by id to come out
    // the same for the same scene.
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
}

// Finds the closest hit along the ray, first in Bullet, then among the particles. `direction` need
// not have unit length; distances are in world units. maxDistance may be infinite, because the ray
// is cut to Bullet's bounds. `hit` is written here only when Bullet finds something.
bool PhysicsBackend::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             uint32_t layerMask, RaycastHit& hit) {
    const float length = glm::length(direction);
    // The negated comparisons also reject NaN.
    if (!(maxDistance > 0.0f) || !(length > 0.0f) || !std::isfinite(length)) {
        return false;
    }
    const glm::vec3 unit = direction / length;
    Sync();
    bool found = false;
    float best = maxDistance;
    // Bullet needs a finite segment: end the ray where it leaves everything Bullet holds.
    btVector3 worldMin;
    btVector3 worldMax;
    mBroadphase->getBroadphaseAabb(worldMin, worldMax);
    float enter = 0.0f;
    float exit = maxDistance;
    // Narrows [enter, exit] to the part of the ray inside the bounds, one axis at a time. For
    // bounds from -5 to 5 in x, widened to -6 and 6, a ray from x = -20 along +x gives t0 = 14 and
    // t1 = 26, so exit is at most 26.
    for (int axis = 0; axis < 3 && mWorld->getNumCollisionObjects() > 0; ++axis) {
        const float low = worldMin[axis] - 1.0f;
        const float high = worldMax[axis] + 1.0f;
        // A ray parallel to these two planes would divide by nearly zero. It is either between
        // them throughout, or it misses, and an exit of -1 lies below any `enter`.
        if (std::abs(unit[axis]) < 1e-12f) {
            if (origin[axis] < low || origin[axis] > high) {
                exit = -1.0f;
            }
            continue;
        }
        float t0 = (low - origin[axis]) / unit[axis];
        float t1 = (high - origin[axis]) / unit[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
    }
    if (mWorld->getNumCollisionObjects() > 0 && exit > enter) {
        const btVector3 from = ToBt(origin);
        // The segment begins at the ray's origin and not at `enter`, so a hit fraction times
        // `exit` is the distance from the origin: 0.75 * 26 = 19.5.
        const btVector3 to = ToBt(origin + unit * exit);
        RayCallback callback(*this, from, to, layerMask);
        mWorld->rayTest(from, to, callback);
        if (callback.hasHit()) {
            if (Collider* collider = ColliderAt(*callback.m_collisionObject, callback.child)) {
                found = true;
                best = callback.m_closestHitFraction * exit;
                hit.point = ToGlm(callback.m_hitPointWorld);
                hit.normal = glm::normalize(ToGlm(callback.m_hitNormalWorld));
                hit.distance = best;
                hit.collider = collider;
            }
        }
    }
    // The particles are tested first in this expression on purpose of the order: with `found` on
    // the left, a hit in Bullet would skip them. They get Bullet's hit distance as their limit.
    return RaycastParticles(origin, unit, best, layerMask, hit) || found;
}

PhysicsWorld::Stats PhysicsBackend::stats() const {
    PhysicsWorld::Stats stats;
    // Parked followers are in Bullet's world but not in play, so they are counted apart.
    stats.bulletObjects = mWorld->getNumCollisionObjects() - mParkedCount;
    stats.parked = mParkedCount;
    stats.particles = static_cast<int>(mParticles.size());
    stats.pairs = mEvents.pairCount();
    return stats;
}

} // namespace engine
