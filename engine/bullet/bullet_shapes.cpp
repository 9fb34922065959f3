// engine/bullet/bullet_shapes.cpp: resizable Bullet shapes and the exact sphere and ray tests.
#include "engine/bullet/bullet_shapes.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <typeinfo>
#include <vector>

namespace engine::bullet {

namespace {

// Bullet misbehaves on degenerate shapes; a collider scaled to nothing keeps this much.
constexpr float kMinimumSize = 1e-4f;

// Opens Bullet's protected radius setter, so that a scale change can alter the shape in place. The
// radius of 1 is only a start until Fit sets the real one.
class ResizableSphere final : public btSphereShape {
public:
    ResizableSphere()
        : btSphereShape(1.0f) {}
    void Resize(float radius) { setUnscaledRadius(radius); }
};

// One template for Bullet's three capsule classes, which differ in their long axis. It writes the
// protected dimensions directly, as the radius and height are otherwise fixed on construction.
template <class Base>
class ResizableCapsule final : public Base {
public:
    ResizableCapsule()
        : Base(1.0f, 2.0f) {}
    void Resize(float radius, float halfHeight) {
        const int up = this->getUpAxis();
        for (int i = 0; i < 3; ++i) {
            // The half height along the long axis covers the straight part only, without the round
            // caps.
            this->m_implicitShapeDimensions[i] = i == up ? halfHeight : radius;
        }
        this->m_collisionMargin = radius; // a capsule's whole radius is its margin
    }
};

// Boxes resize through Bullet's own local scaling of a unit box (deriving from btBoxShape would emit its
// inline code here, which trips g++'s uninitialized-use check inside Bullet).
void ResizeBox(btBoxShape& box, const btVector3& halfExtents) {
    // Build makes the box with half extents of 1, so the scaling is the same as the half extents
    // wanted. With other starting extents this would come out wrong.
    box.setLocalScaling(halfExtents);
    // Bullet keeps the margin inside the box; small boxes need a smaller one to keep their corners.
    box.setMargin(
        btMin(btScalar(CONVEX_DISTANCE_MARGIN), btScalar(0.1) * halfExtents[halfExtents.minAxis()]));
}

// A slot's collider of the kind its last one had (a pickup taking the place of another) gets its shape made
// anew in the old one's storage: the state of a fresh shape, without an allocation.
template <class Shape, class... Args>
void Renew(std::unique_ptr<btCollisionShape>& convex, const Args&... args) {
    const btCollisionShape* current = convex.get();
    // Compares the exact type, so a capsule along another axis counts as a different kind and
    // takes the allocating path, as does an empty pointer.
    if (current && typeid(*current) == typeid(Shape)) {
        auto* old = static_cast<Shape*>(convex.get());
        std::destroy_at(old);
        // The address stays the same and the unique_ptr goes on owning it; only the object living
        // there is new.
        new (old) Shape(args...);
        return;
    }
    convex = std::make_unique<Shape>(args...);
}

float MaxComponent(const glm::vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// The unchecked casts rely on Build having made exactly the class that belongs to this kind and
// axis. Meshes are scaled in Fit instead, so nothing is done for them.
void Resize(btCollisionShape& shape, Collider::Shape kind, int axis, float radius, float halfHeight,
            const glm::vec3& halfExtents) {
    switch (kind) {
    case Collider::Shape::Sphere:
        static_cast<ResizableSphere&>(shape).Resize(radius);
        break;
    case Collider::Shape::Box:
        ResizeBox(static_cast<btBoxShape&>(shape), ToBt(halfExtents));
        break;
    case Collider::Shape::Capsule:
        if (axis == 0) {
            static_cast<ResizableCapsule<btCapsuleShapeX>&>(shape).Resize(radius, halfHeight);
        } else if (axis == 1) {
            static_cast<ResizableCapsule<btCapsuleShape>&>(shape).Resize(radius, halfHeight);
        } else {
            static_cast<ResizableCapsule<btCapsuleShapeZ>&>(shape).Resize(radius, halfHeight);
        }
        break;
    case Collider::Shape::Mesh:
        break;
    }
}

glm::vec3 ClosestOnSegment(const glm::vec3& point, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    // A segment of no length, as in a capsule shorter than its own width, gives t = 0 and so the
    // point a instead of a division by zero.
    const float t = length2 > 0.0f ? std::clamp(glm::dot(point - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a;
    const btVector3 ac = c - a;
    const btVector3 ap = p - a;
    // The six products d1 to d6 measure p along both edges from a, b and c in turn. They decide
    // whether a corner, an edge or the face is nearest, and each is reused in the later tests.
    const btScalar d1 = ab.dot(ap);
    const btScalar d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) {
        return a;
    }
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp);
    const btScalar d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) {
        return b;
    }
    // vc, vb and va are the unscaled weights of c, b and a. One that is zero or less puts p on or
    // beyond the opposite edge, and the two other conditions keep the nearest point between that
    // edge's ends.
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        return a + ab * (d1 / (d1 - d3));
    }
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp);
    const btScalar d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) {
        return c;
    }
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        return a + ac * (d2 / (d2 - d6));
    }
    const btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // All corners and edges are ruled out, so p lies over the face. For a (0,0,0), b (4,0,0), c
    // (0,4,0) and p (1,1,3) the weights va, vb, vc are 128, 64, 64, which gives (1,1,0).
    const btScalar denominator = 1 / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// Collects the answer while Bullet walks a mesh's triangles. Center and triangles must be in the
// same space, the mesh's own.
class SphereTriangleProbe final : public btTriangleCallback {
public:
    SphereTriangleProbe(const btVector3& center, btScalar radius)
        : mCenter(center)
        , mRadius2(radius * radius) {}
    void processTriangle(btVector3* triangle, int, int) override {
        // The walk goes on after a hit, so testing the flag first spares the remaining triangles
        // the costly part.
        if (!hit && (ClosestOnTriangle(mCenter, triangle[0], triangle[1], triangle[2]) - mCenter).length2() <=
                        mRadius2) {
            hit = true;
        }
    }
    bool hit = false;

private:
    btVector3 mCenter;
    btScalar mRadius2;
};

} // namespace

// Each member points into those before it: the triangle array into the two vectors, the tree into
// the array, the scaled shape into the tree. Members are destroyed in reverse, so this order must
// stay, and the vectors must not grow once the array is made.
struct ColliderShape::Mesh {
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    std::unique_ptr<btScaledBvhTriangleMeshShape> scaled;
};

// These are defaulted here and not in the header because destroying or moving the owned Mesh needs
// its full definition above.
ColliderShape::ColliderShape() = default;
ColliderShape::~ColliderShape() = default;
ColliderShape::ColliderShape(ColliderShape&&) noexcept = default;
ColliderShape& ColliderShape::operator=(ColliderShape&&) noexcept = default;

// Makes a shape of the collider's kind but not yet of its size; Fit has to follow before it is
// used. The old convex shape is kept at first so that Renew can take over its storage.
void ColliderShape::Build(const Collider& collider) {
    kind = collider.shape();
    mMesh.reset();
    mActive = nullptr;
    mMeshScale = glm::vec3(1.0f);
    radius = halfHeight = -1.0f; // forces the next Fit to size the new shape
    switch (kind) {
    case Collider::Shape::Sphere:
        Renew<ResizableSphere>(mConvex);
        break;
    case Collider::Shape::Box:
        Renew<btBoxShape>(mConvex, btVector3(1.0f, 1.0f, 1.0f));
        break;
    case Collider::Shape::Capsule: {
        axis = static_cast<int>(static_cast<const CapsuleCollider&>(collider).direction());
        if (axis == 0) {
            Renew<ResizableCapsule<btCapsuleShapeX>>(mConvex);
        } else if (axis == 1) {
            Renew<ResizableCapsule<btCapsuleShape>>(mConvex);
        } else {
            Renew<ResizableCapsule<btCapsuleShapeZ>>(mConvex);
        }
        break;
    }
    case Collider::Shape::Mesh: {
        mConvex.reset();
        const auto& meshCollider = static_cast<const MeshCollider&>(collider);
        // Leftover indices that form no whole triangle are ignored: 7 indices give 2 triangles and
        // the last one is dropped.
        const size_t triangleCount = meshCollider.indices().size() / 3;
        mMesh = std::make_unique<Mesh>();
        for (const glm::vec3& v : meshCollider.vertices()) {
            mMesh->vertices.push_back(ToBt(v));
        }
        for (size_t i = 0; i < triangleCount * 3; ++i) {
            const uint32_t index = meshCollider.indices()[i];
            // An index past the vertices becomes 0, so that Bullet does not read outside the
            // array; the triangle is bent, but the count stays right.
            mMesh->indices.push_back(index < mMesh->vertices.size() ? static_cast<int>(index) : 0);
        }
        // Without triangles or vertices no tree is made, mActive ends up null, and the functions
        // below treat the mesh as touching nothing.
        if (triangleCount > 0 && !mMesh->vertices.empty()) {
            mMesh->triangles = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(triangleCount), mMesh->indices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(mMesh->vertices.size()), mMesh->vertices.front().m_floats,
                static_cast<int>(sizeof(btVector3)));
            mMesh->bvh = std::make_unique<btBvhTriangleMeshShape>(mMesh->triangles.get(), true);
        }
        break;
    }
    }
    mActive = mMesh ? mMesh->bvh.get() : mConvex.get();
    mBuilt = true;
}

// Hands the convex shape to the caller, and Adopt takes one in. This lets storage move between
// ColliderShapes for Renew to reuse. Both leave the shape unbuilt, so Build must come before the
// next use.
std::unique_ptr<btCollisionShape> ColliderShape::TakeConvex() {
    mActive = nullptr;
    mBuilt = false;
    return std::move(mConvex);
}

void ColliderShape::Adopt(std::unique_ptr<btCollisionShape> convex) {
    mMesh.reset();
    mConvex = std::move(convex);
    mActive = nullptr;
    mBuilt = false;
}

// Brings offset and size in line with the collider and its scale, and returns whether anything
// changed, so that a caller can skip its own updates otherwise. Build must have run for this same
// collider.
bool ColliderShape::Fit(const Collider& collider, const glm::vec3& scale) {
    const glm::vec3 size = glm::abs(scale);
    bool changed = false;
    // The offset uses the signed scale, so that mirroring moves the centre to the other side;
    // sizes use the absolute one.
    const glm::vec3 newOffset = collider.center() * scale;
    if (newOffset != offset) {
        offset = newOffset;
        changed = true;
    }
    float newRadius = 0.0f;
    float newHalfHeight = 0.0f;
    glm::vec3 newHalfExtents(0.0f);
    switch (kind) {
    case Collider::Shape::Sphere:
        newRadius = std::max(static_cast<const SphereCollider&>(collider).radius() * MaxComponent(size),
                             kMinimumSize);
        break;
    case Collider::Shape::Box:
        newHalfExtents =
            glm::max(0.5f * static_cast<const BoxCollider&>(collider).size() * size, glm::vec3(kMinimumSize));
        break;
    case Collider::Shape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        // The larger of the two axes across the capsule: for axis 1 these are z and x.
        const float side = std::max(size[(axis + 1) % 3], size[(axis + 2) % 3]);
        newRadius = std::max(capsule.radius() * side, kMinimumSize);
        // The collider's height includes both caps. Height 2 and radius 0.5 leave a straight half
        // of 0.5; a height below twice the radius leaves 0, which is a sphere.
        newHalfHeight = std::max(0.5f * capsule.height() * size[axis] - newRadius, 0.0f);
        break;
    }
    case Collider::Shape::Mesh: {
        if (!mMesh || !mMesh->bvh) {
            return changed;
        }
        const glm::vec3 meshScale = glm::max(size, glm::vec3(kMinimumSize));
        // Build sets mMeshScale to 1 with the plain tree active, so a first fit at scale 1
        // correctly ends here.
        if (meshScale == mMeshScale && mActive) {
            return changed;
        }
        mMeshScale = meshScale;
        if (meshScale == glm::vec3(1.0f)) {
            // At scale 1 the tree is used directly, without the scaled shape's detour.
            mActive = mMesh->bvh.get();
        } else {
            // The wrapper is made once and rescaled afterwards, so a change of scale never
            // rebuilds the tree.
            if (!mMesh->scaled) {
                mMesh->scaled =
                    std::make_unique<btScaledBvhTriangleMeshShape>(mMesh->bvh.get(), ToBt(meshScale));
            }
            mMesh->scaled->setLocalScaling(ToBt(meshScale));
            mActive = mMesh->scaled.get();
        }
        return true;
    }
    }
    // After Build the stored radius is -1, which no new radius can equal, so this never skips the
    // first sizing, not even for a box, whose radius is 0.
    if (newRadius == radius && newHalfHeight == halfHeight && newHalfExtents == halfExtents) {
        return changed;
    }
    radius = newRadius;
    halfHeight = newHalfHeight;
    halfExtents = newHalfExtents;
    Resize(*mConvex, kind, axis, radius, halfHeight, halfExtents);
    return true;
}

// Copies all that the sphere tests need into one flat value at the given frame. A mesh is not
// copied but pointed to, so the placed shape must not outlive the ColliderShape.
WorldShape PlaceShape(const ColliderShape& shape, const btTransform& frame) {
    WorldShape placed;
    placed.kind = shape.kind;
    placed.position = ToGlm(frame.getOrigin());
    const btMatrix3x3& basis = frame.getBasis();
    for (int column = 0; column < 3; ++column) {
        placed.basis[column] = ToGlm(basis.getColumn(column));
    }
    placed.radius = shape.radius;
    placed.halfHeight = shape.halfHeight;
    placed.axis = shape.axis;
    placed.halfExtents = shape.halfExtents;
    placed.frame = frame;
    if (shape.kind == Collider::Shape::Mesh) {
        placed.mesh = static_cast<const btConcaveShape*>(shape.shape());
    }
    btVector3 aabbMin;
    btVector3 aabbMax;
    if (shape.shape()) {
        shape.shape()->getAabb(frame, aabbMin, aabbMax);
    } else {
        // An empty mesh gets a box of a single point, so that the grid still has valid bounds to
        // work with.
        aabbMin = aabbMax = frame.getOrigin();
    }
    placed.aabbMin = ToGlm(aabbMin);
    placed.aabbMax = ToGlm(aabbMax);
    return placed;
}

// Exact test of a sphere against a placed shape; touching counts. Each case finds the shape's
// point nearest to the centre and compares squared distances.
bool SphereOverlaps(const WorldShape& shape, const glm::vec3& center, float radius) {
    switch (shape.kind) {
    case Collider::Shape::Sphere: {
        const glm::vec3 d = center - shape.position;
        const float reach = radius + shape.radius;
        return glm::dot(d, d) <= reach * reach;
    }
    case Collider::Shape::Capsule: {
        // Reaches from the middle to one end of the straight part. The caps and sides come from
        // adding the radius to reach.
        const glm::vec3 along = shape.basis[shape.axis] * shape.halfHeight;
        const glm::vec3 d = center - ClosestOnSegment(center, shape.position - along, shape.position + along);
        const float reach = radius + shape.radius;
        return glm::dot(d, d) <= reach * reach;
    }
    case Collider::Shape::Box: {
        // The basis is a pure rotation, so its transpose is its inverse and brings the centre into
        // the box's own axes.
        const glm::vec3 local = glm::transpose(shape.basis) * (center - shape.position);
        // Clamping gives the box's nearest point. A centre inside is its own nearest point, so the
        // distance is 0 and it counts as a hit.
        const glm::vec3 d = local - glm::clamp(local, -shape.halfExtents, shape.halfExtents);
        return glm::dot(d, d) <= radius * radius;
    }
    case Collider::Shape::Mesh: {
        if (!shape.mesh) {
            return false;
        }
        const btVector3 local = shape.frame.invXform(ToBt(center));
        const btVector3 reach(radius, radius, radius);
        SphereTriangleProbe probe(local, radius);
        // The box around the sphere limits the walk to triangles near it; the probe then decides
        // exactly.
        shape.mesh->processAllTriangles(&probe, local - reach, local + reach);
        return probe.hit;
    }
    }
    return false;
}

// Returns the distance to the first hit, or -1 for none. The direction must have length 1, because
// the quadratic's leading term is left out. From the origin along x to a sphere at x = 5 with
// radius 1: b = -5, c = 24, the discriminant is 1 and the result is 4.
float RaySphere(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& center, float radius) {
    const glm::vec3 m = origin - center;
    const float b = glm::dot(m, direction);
    const float c = glm::dot(m, m) - radius * radius;
    if (c <= 0.0f || b > 0.0f) {
        return -1.0f; // starts inside (as Bullet's convex ray tests, no hit) or points away
    }
    const float discriminant = b * b - c;
    // Negative when the ray's line passes the sphere without touching it. The check also keeps the
    // root below from becoming NaN.
    if (discriminant < 0.0f) {
        return -1.0f;
    }
    return -b - std::sqrt(discriminant);
}

} // namespace engine::bullet
