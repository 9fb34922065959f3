// engine/bullet/bullet_shapes.h: a collider's Bullet shape, sized for its world scale, and exact sphere and
// ray tests against shapes in the world (the water path and the queries share them).
#pragma once

#include "engine/physics.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>

namespace engine::bullet {

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// A collider's shape as Bullet sees it. Convex shapes are resized in place when the world scale or the
// collider's size changes, so growing fighters keep their shape object (and allocate nothing).
class ColliderShape {
public:
    ColliderShape();
    ~ColliderShape();
    ColliderShape(ColliderShape&&) noexcept;
    ColliderShape& operator=(ColliderShape&&) noexcept;

    // Makes the Bullet shape for the collider's kind and parameters (after a change of kind, axis or mesh).
    void Build(const Collider& collider);
    // Sizes it for `scale` (the object's lossy scale). Returns true when anything changed.
    bool Fit(const Collider& collider, const glm::vec3& scale);
    // Hands the convex shape over (a spare for another collider), leaving this one to be built again.
    std::unique_ptr<btCollisionShape> TakeConvex();
    // Takes a spare convex shape to build into: the next Build makes its kind anew in its storage.
    void Adopt(std::unique_ptr<btCollisionShape> convex);
    // Null for a mesh without triangles.
    btCollisionShape* shape() const { return mActive; }
    bool built() const { return mBuilt; }

    Collider::Shape kind = Collider::Shape::Sphere;
    // World-space dimensions from the last Fit.
    float radius = 0.0f;
    float halfHeight = 0.0f; // capsules: half the length of the segment between the caps' centers
    int axis = 1;            // capsules
    glm::vec3 halfExtents{0.0f};
    glm::vec3 offset{0.0f}; // the collider's center in the object's frame, scaled

private:
    struct Mesh;
    std::unique_ptr<btCollisionShape> mConvex;
    std::unique_ptr<Mesh> mMesh;
    btCollisionShape* mActive = nullptr;
    glm::vec3 mMeshScale{1.0f};
    bool mBuilt = false;
};

// A shape placed in the world, for exact tests.
struct WorldShape {
    Collider::Shape kind = Collider::Shape::Sphere;
    glm::vec3 position{0.0f};
    glm::mat3 basis{1.0f};
    float radius = 0.0f;
    float halfHeight = 0.0f;
    int axis = 1;
    glm::vec3 halfExtents{0.0f};
    const btConcaveShape* mesh = nullptr;
    btTransform frame; // meshes
    glm::vec3 aabbMin{0.0f};
    glm::vec3 aabbMax{0.0f};
};

// `frame` is where the shape's own origin is (Bullet's world transform of the shape).
WorldShape PlaceShape(const ColliderShape& shape, const btTransform& frame);

// True when the sphere and the shape overlap or touch.
bool SphereOverlaps(const WorldShape& shape, const glm::vec3& center, float radius);

// Distance along a unit ray to where it enters a sphere, or a negative value for a miss (also when it
// starts inside, as Bullet's own ray tests of convex shapes).
float RaySphere(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& center, float radius);

} // namespace engine::bullet
