// bench/RawBulletScene.h: the plain Bullet world the benchmarks set beside the game: a static floor mesh,
// upright capsule fighters and sphere drops that pass through whatever they touch, each group meeting only
// the groups it is given. The scene owns every body and takes them out of the world before it goes.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace bench {

// Wraps a Bullet world together with the shapes and bodies in it. Each shape is set once and
// shared by the bodies added after it, which take its pointer and the stored mass and inertia; so
// SetFighterShape must come before AddFighter, and SetDropShape before AddDrop. Callers then move
// bodies through the spans and advance the world with Step.
class RawBulletScene {
public:
    // Each group is one bit, so masks combine with |. Bullet tests a pair only if each side's mask
    // holds the other's group: drops with mask 1 | 2 = 3 skip each other, as 4 & 3 is 0.
    static constexpr int kFloorGroup = 1;
    static constexpr int kFighterGroup = 2;
    static constexpr int kDropGroup = 4;

    RawBulletScene() { mWorld.setGravity(btVector3(0.0f, -9.81f, 0.0f)); }
    // Members die in reverse order, so the bodies would go before mWorld while it still pointed to
    // them. The floor is in the world only if SetFloor ran, which mFloorShape shows.
    ~RawBulletScene() {
        for (auto& drop : mDrops) {
            mWorld.removeRigidBody(drop.get());
        }
        for (auto& fighter : mFighters) {
            mWorld.removeRigidBody(fighter.get());
        }
        if (mFloorShape) {
            mWorld.removeCollisionObject(&mFloor);
        }
    }
    RawBulletScene(const RawBulletScene&) = delete;
    RawBulletScene& operator=(const RawBulletScene&) = delete;

    static btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }

    void SetFloor(std::span<const glm::vec3> vertices, std::span<const uint32_t> indices, int meets) {
        // Copies are kept because Bullet's mesh interface reads the arrays in place and they must
        // outlive the shape. The vertices must not be empty, since the address of the first is
        // taken.
        mVertices.assign(vertices.begin(), vertices.end());
        mIndices.assign(indices.begin(), indices.end());
        mMesh = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mIndices.size() / 3), reinterpret_cast<int*>(mIndices.data()),
            static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(mVertices.size()), &mVertices[0].x,
            static_cast<int>(sizeof(glm::vec3)));
        mFloorShape = std::make_unique<btBvhTriangleMeshShape>(mMesh.get(), true);
        mFloor.setCollisionShape(mFloorShape.get());
        mFloor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        mWorld.addCollisionObject(&mFloor, kFloorGroup, meets);
    }

    // Capsules of `radius` and whole `height`, turning about y only.
    void SetFighterShape(float radius, float height, float mass) {
        // Bullet's capsule height leaves out the two round caps: a whole height of 3 with radius
        // 0.75 passes 1.5.
        mFighterShape = std::make_unique<btCapsuleShape>(radius, height - 2.0f * radius);
        mFighterMass = mass;
        mFighterShape->calculateLocalInertia(mass, mFighterInertia);
    }
    btRigidBody& AddFighter(const btTransform& pose) {
        auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
            mFighterMass, nullptr, mFighterShape.get(), mFighterInertia));
        body->setAngularFactor(btVector3(0.0f, 1.0f, 0.0f));
        // Without this Bullet may put a slow body to sleep, and the work per step would vary.
        body->setActivationState(DISABLE_DEACTIVATION);
        // Set before the body is added, so that it enters the broadphase at its real place.
        body->setWorldTransform(pose);
        mWorld.addRigidBody(body.get(), kFighterGroup, kFloorGroup | kFighterGroup | kDropGroup);
        mFighters.push_back(std::move(body));
        return *mFighters.back();
    }

    void SetDropShape(float radius, float mass) {
        mDropShape = std::make_unique<btSphereShape>(radius);
        mDropMass = mass;
        mDropShape->calculateLocalInertia(mass, mDropInertia);
    }
    // Falls with the world's gravity unless `weightless`.
    btRigidBody& AddDrop(const glm::vec3& position, const glm::vec3& velocity, int meets, bool weightless) {
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mDropMass, nullptr, mDropShape.get(), mDropInertia));
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
        mWorld.addRigidBody(body.get(), kDropGroup, meets);
        // Must follow addRigidBody, which gives the body the world's gravity.
        if (weightless) {
            body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
        body->setLinearVelocity(ToBt(velocity));
        mDrops.push_back(std::move(body));
        return *mDrops.back();
    }

    // Zero substeps turns off Bullet's time accumulator: each call makes one step of exactly
    // `seconds`.
    void Step(float seconds) { mWorld.stepSimulation(seconds, 0, seconds); }

    std::span<const std::unique_ptr<btRigidBody>> fighters() const { return mFighters; }
    std::span<const std::unique_ptr<btRigidBody>> drops() const { return mDrops; }

private:
    btDefaultCollisionConfiguration mConfiguration;
    btCollisionDispatcher mDispatcher{&mConfiguration};
    btDbvtBroadphase mBroadphase;
    btSequentialImpulseConstraintSolver mSolver;
    // Declared after the four parts it points to, so it is built after them and destroyed before
    // them.
    btDiscreteDynamicsWorld mWorld{&mDispatcher, &mBroadphase, &mSolver, &mConfiguration};
    std::vector<glm::vec3> mVertices;
    std::vector<uint32_t> mIndices;
    std::unique_ptr<btTriangleIndexVertexArray> mMesh;
    std::unique_ptr<btBvhTriangleMeshShape> mFloorShape;
    btCollisionObject mFloor;
    std::unique_ptr<btCapsuleShape> mFighterShape;
    btVector3 mFighterInertia{0.0f, 0.0f, 0.0f};
    float mFighterMass = 0.0f;
    std::unique_ptr<btSphereShape> mDropShape;
    btVector3 mDropInertia{0.0f, 0.0f, 0.0f};
    float mDropMass = 0.0f;
    std::vector<std::unique_ptr<btRigidBody>> mFighters;
    std::vector<std::unique_ptr<btRigidBody>> mDrops;
};

} // namespace bench
