// engine/bullet/bullet_particles.cpp: the water path: trigger spheres integrated in a flat array and tested
// against every other collider through a grid, the way Bullet would treat them as bodies.
#include "engine/bullet/bullet_body_settings.h"
#include "engine/bullet/bullet_world.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Grid cells are about a fighter wide; a huge arena gets coarser cells rather than more of them.
constexpr float kCellSize = 4.0f;
// An extent of 512 units divided by 64 gives cells of 8 units instead of 4. Up to 256 units the
// cells keep their normal size.
constexpr int kMaxCellsPerAxis = 64;

// Absolute values make a mirrored scale such as (1, -3, 2) count as 3.
float MaxAbs(const glm::vec3& v) {
    return std::max(std::abs(v.x), std::max(std::abs(v.y), std::abs(v.z)));
}

// Bullet's integration of an angular velocity over one step (btTransformUtil::integrateTransform), so that
// a spinning particle turns as a spinning body would.
glm::quat IntegrateRotation(const glm::quat& rotation, const glm::vec3& angularVelocity, float step) {
    // An eighth of a full turn. With a step of 0.02 s the limit on angle is about 39 radians per
    // second.
    constexpr float kMaxAnglePerStep = 0.25f * 3.14159265358979f;
    float angle = glm::length(angularVelocity);
    if (angle * step > kMaxAnglePerStep) {
        angle = kMaxAnglePerStep / step;
    }
    glm::vec3 axis;
    if (angle < 0.001f) {
        // The first two terms of the series for sin(angle * step / 2) / angle, where 0.0208333 is
        // 1/48. Near zero the exact form in the other branch would divide by a vanishing angle.
        axis = angularVelocity * (0.5f * step - (step * step * step) * 0.020833333333f * angle * angle);
    } else {
        axis = angularVelocity * (std::sin(0.5f * angle * step) / angle);
    }
    // glm's constructor takes w first: the cosine of half the angle, then the scaled axis.
    const glm::quat turn(std::cos(angle * step * 0.5f), axis.x, axis.y, axis.z);
    // The turn stands on the left because the angular velocity is in world axes. Normalizing keeps
    // the rotation at unit length over many steps.
    return glm::normalize(turn * rotation);
}

bool AabbsOverlap(const glm::vec3& minA, const glm::vec3& maxA, const glm::vec3& minB,
                  const glm::vec3& maxB) {
    // The comparisons are inclusive, so boxes that merely touch overlap, in line with the sphere
    // tests, which also count touching.
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y && minA.z <= maxB.z &&
           maxA.z >= minB.z;
}

// The factor Bullet multiplies velocities by each step for our drag (see BulletDamping).
float DampingFactor(float drag, float step) {
    if (drag <= 0.0f) {
        return 1.0f;
    }
    // BulletDamping's power of -1/step and this power of step cancel out, leaving 1 / (1 + drag *
    // step). Drag 1 at a step of 0.02 s gives 1 / 1.02, about 0.98.
    return std::pow(1.0f - bullet::BulletDamping(drag, step), step);
}

} // namespace

// Works out everything that follows from the body's settings, so it can be repeated whenever they
// change. The damping factors hold for one length of step, mStepSeconds. The mass must not be
// zero, because it is divided by here and its inverse is divided by again for gravity.
void PhysicsBackend::ApplyParticleSettings(Particle& particle, const Rigidbody& body) const {
    particle.inverseMass = 1.0f / body.mass();
    particle.damping = DampingFactor(body.drag(), mStepSeconds);
    particle.angularDamping = DampingFactor(body.angularDrag(), mStepSeconds);
    particle.linearFactor = bullet::LinearFactor(body.constraints());
    particle.angularFactor = bullet::AngularFactor(body.constraints());
    particle.useGravity = body.useGravity();
    // Motion already under way along a newly frozen axis stops here. IntegrateParticles relies on
    // this, as it filters only the added force and velocity change and not the velocity itself.
    particle.velocity *= particle.linearFactor;
    particle.angularVelocity *= particle.angularFactor;
}

// Turns a sphere collider and its body into one particle and links both slots to it. The collider
// must really be a sphere, since the cast below is unchecked.
void PhysicsBackend::AddParticle(GameObject& object, int colliderSlot, int bodySlot) {
    Rigidbody& body = *mBodies[static_cast<size_t>(bodySlot)].body;
    const auto& sphere =
        static_cast<const SphereCollider&>(*mColliders[static_cast<size_t>(colliderSlot)].collider);
    Particle particle;
    particle.transform = &object.transform();
    particle.collider = mColliders[static_cast<size_t>(colliderSlot)].collider;
    particle.colliderSlot = colliderSlot;
    particle.bodySlot = bodySlot;
    particle.layer = object.layer();
    particle.collidesWith = mCollidesWith[static_cast<size_t>(particle.layer)];
    particle.localRadius = sphere.radius();
    particle.localCenter = sphere.center();
    // The velocities have to be in place before ApplyParticleSettings, which multiplies them by
    // the freeze factors.
    particle.velocity = body.mVelocity;
    particle.angularVelocity = body.mAngularVelocity;
    ApplyParticleSettings(particle, body);
    particle.force = body.mPendingForce;
    particle.velocityChange = body.mPendingVelocityChange;
    // The particle now owns these sums; left in the component they could be applied a second time.
    body.mPendingForce = body.mPendingVelocityChange = glm::vec3(0.0f);
    particle.moved = body.mHasMovePosition || body.mHasMoveRotation;
    // NaN compares unequal to everything, itself included, so the ReadParticlePose below is sure
    // to work out radius and offset.
    particle.scale = glm::vec3(std::numeric_limits<float>::quiet_NaN());
    ReadParticlePose(particle);
    mParticles.push_back(particle);
    const int index = static_cast<int>(mParticles.size()) - 1;
    // Both slots hold the particle's index in mParticles. RemoveParticle has to keep them right
    // when it moves an entry.
    mColliders[static_cast<size_t>(colliderSlot)].particle = index;
    mBodies[static_cast<size_t>(bodySlot)].particle = index;
    // Bits are only added here. RemoveParticle leaves them, so the mask may name a layer without
    // particles until SyncParticles rebuilds it; that costs a needless search but loses no hit.
    mParticleLayers |= LayerBit(particle.layer);
}

// Removes in constant time by moving the last particle into the gap, so the order changes and an
// index held across this call may name another particle.
void PhysicsBackend::RemoveParticle(int index) {
    Particle& particle = mParticles[static_cast<size_t>(index)];
    // The body's motion lives on in the component until it enters the world again.
    if (Rigidbody* body = mBodies[static_cast<size_t>(particle.bodySlot)].body) {
        body->mVelocity = particle.velocity;
        body->mAngularVelocity = particle.angularVelocity;
        body->mPendingForce = particle.force;
        body->mPendingVelocityChange = particle.velocityChange;
    }
    // Both links are cut while the reference still shows the removed particle; the copy below
    // overwrites it.
    mColliders[static_cast<size_t>(particle.colliderSlot)].particle = -1;
    mBodies[static_cast<size_t>(particle.bodySlot)].particle = -1;
    const int last = static_cast<int>(mParticles.size()) - 1;
    if (index != last) {
        // From here the reference names the moved particle. Removing index 1 of 5 brings number 4
        // to place 1, and its collider and body slots must then say 1.
        particle = mParticles.back();
        mColliders[static_cast<size_t>(particle.colliderSlot)].particle = index;
        mBodies[static_cast<size_t>(particle.bodySlot)].particle = index;
    }
    mParticles.pop_back();
}

// Takes the pose from the Transform. Radius and offset are worked out again only when the scale
// differs, which keeps the common case of a plain move cheap.
void PhysicsBackend::ReadParticlePose(Particle& particle) {
    const Transform& transform = *particle.transform;
    const glm::vec3 scale = transform.lossyScale();
    if (scale != particle.scale) {
        particle.scale = scale;
        // A sphere stays a sphere under uneven scale and takes the largest axis: radius 0.5 at
        // scale (1, -3, 2) becomes 1.5. The floor keeps a particle scaled to zero from losing its
        // radius.
        particle.radius = std::max(particle.localRadius * MaxAbs(scale), 1e-4f);
        particle.offset = particle.localCenter * scale;
    }
    particle.rotation = transform.rotation();
    particle.center = transform.position();
    if (particle.offset != glm::vec3(0.0f)) {
        // The offset is scaled but unrotated, so it must be turned by the current rotation before
        // it leads from the object's origin to the sphere's centre.
        particle.center += particle.rotation * particle.offset;
    }
    // Remembers which state of the Transform was read; a differing version later means that
    // someone else moved the object.
    particle.seenVersion = transform.version();
}

// Brings particles up to date with the outside: first changes to the Transform, then requested
// moves, which therefore win over them.
void PhysicsBackend::SyncParticles() {
    uint32_t layers = 0;
    for (Particle& particle : mParticles) {
        if (particle.transform->version() != particle.seenVersion) {
            ReadParticlePose(particle);
        }
        if (particle.moved) {
            Rigidbody& body = *mBodies[static_cast<size_t>(particle.bodySlot)].body;
            if (body.mHasMoveRotation) {
                // Rotation comes first because the centre below is found with it.
                particle.rotation = body.mMoveRotation;
            }
            if (body.mHasMovePosition) {
                // The requested position is that of the object's origin, while the particle keeps
                // the sphere's centre.
                particle.center = body.mMovePosition + particle.rotation * particle.offset;
            }
            // Only the body's requests are cleared. The particle's own moved flag stays set until
            // WriteBackParticles has passed the pose on to the Transform.
            body.mHasMovePosition = body.mHasMoveRotation = false;
        }
        layers |= LayerBit(particle.layer);
    }
    mParticleLayers = layers;
}

// Lists the colliders that some particle could touch. It goes by mParticleLayers, so SyncParticles
// should have run before it to give a current mask.
void PhysicsBackend::PlaceTargets() {
    mTargets.clear();
    uint32_t wanted = 0;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (mParticleLayers & LayerBit(layer)) {
            wanted |= mCollidesWith[static_cast<size_t>(layer)];
        }
    }
    for (const Record& record : mRecords) {
        // A record on a layer that no particle's layer collides with is dropped before its
        // colliders are placed, which saves the costly part.
        if (!record.live || (LayerBit(record.layer) & wanted) == 0) {
            continue;
        }
        // Read once per record, as its colliders all move with the same body.
        const glm::vec3 velocity = RecordVelocity(record);
        for (const int slot : record.colliders) {
            Target target;
            target.shape = PlaceCollider(slot);
            target.collider = mColliders[static_cast<size_t>(slot)].collider;
            target.velocity = velocity;
            target.layerBit = LayerBit(record.layer);
            mTargets.push_back(target);
        }
    }
}

// Sorts mTargets into a flat grid over the ground plane, where the y of the 2D vectors holds world
// z. Height is left to the later box test. The items are indices into mTargets, so the grid is
// valid only until that list changes.
void PhysicsBackend::BuildGrid() {
    Grid& grid = mGrid;
    // Zero columns tell DetectParticles that there is nothing to test, which also covers a grid
    // left from an earlier step.
    grid.columns = grid.rows = 0;
    if (mTargets.empty()) {
        return;
    }
    glm::vec2 low(mTargets[0].shape.aabbMin.x, mTargets[0].shape.aabbMin.z);
    glm::vec2 high(mTargets[0].shape.aabbMax.x, mTargets[0].shape.aabbMax.z);
    for (const Target& target : mTargets) {
        low = glm::min(low, glm::vec2(target.shape.aabbMin.x, target.shape.aabbMin.z));
        high = glm::max(high, glm::vec2(target.shape.aabbMax.x, target.shape.aabbMax.z));
    }
    const glm::vec2 extent = high - low;
    grid.origin = low;
    // An extent of 100 by 40 keeps cells of 4, since 100 / 64 is less, and gives 26 columns and 11
    // rows.
    grid.cellSize = std::max(kCellSize, std::max(extent.x, extent.y) / static_cast<float>(kMaxCellsPerAxis));
    // The extra cell takes in the far edge: at an extent of exactly 64 cells the edge falls into
    // cell 64, the 65th.
    grid.columns = std::min(static_cast<int>(extent.x / grid.cellSize) + 1, kMaxCellsPerAxis + 1);
    grid.rows = std::min(static_cast<int>(extent.y / grid.cellSize) + 1, kMaxCellsPerAxis + 1);
    const int cells = grid.columns * grid.rows;
    // One entry more than there are cells, so that cell c can end where cell c + 1 starts, even
    // for the last one.
    grid.cellStart.assign(static_cast<size_t>(cells) + 1, 0);
    // Fills first column, last column, first row and last row, all inclusive. Clamping keeps
    // rounding at the edges from giving an index outside the grid.
    const auto cellRange = [&grid](const glm::vec3& aabbMin, const glm::vec3& aabbMax, int range[4]) {
        range[0] =
            std::clamp(static_cast<int>((aabbMin.x - grid.origin.x) / grid.cellSize), 0, grid.columns - 1);
        range[1] =
            std::clamp(static_cast<int>((aabbMax.x - grid.origin.x) / grid.cellSize), 0, grid.columns - 1);
        range[2] =
            std::clamp(static_cast<int>((aabbMin.z - grid.origin.y) / grid.cellSize), 0, grid.rows - 1);
        range[3] =
            std::clamp(static_cast<int>((aabbMax.z - grid.origin.y) / grid.cellSize), 0, grid.rows - 1);
    };
    // Counting sort of target indices into cells: count, prefix sums, fill.
    int range[4];
    for (const Target& target : mTargets) {
        cellRange(target.shape.aabbMin, target.shape.aabbMax, range);
        for (int row = range[2]; row <= range[3]; ++row) {
            for (int column = range[0]; column <= range[1]; ++column) {
                // Counted one place further on, so that the running sum turns counts into starts:
                // counts of 2, 0 and 1 become 0, 2, 2, 3.
                ++grid.cellStart[static_cast<size_t>(row * grid.columns + column) + 1];
            }
        }
    }
    for (int cell = 0; cell < cells; ++cell) {
        grid.cellStart[static_cast<size_t>(cell) + 1] += grid.cellStart[static_cast<size_t>(cell)];
    }
    grid.items.resize(static_cast<size_t>(grid.cellStart.back()));
    for (size_t t = 0; t < mTargets.size(); ++t) {
        // The range must come out as it did while counting, or cells would overrun their share of
        // items.
        cellRange(mTargets[t].shape.aabbMin, mTargets[t].shape.aabbMax, range);
        for (int row = range[2]; row <= range[3]; ++row) {
            for (int column = range[0]; column <= range[1]; ++column) {
                grid.items[static_cast<size_t>(
                    grid.cellStart[static_cast<size_t>(row * grid.columns + column)]++)] =
                    static_cast<int>(t);
            }
        }
    }
    // Filling moved each start up to the end of its cell, which is the next cell's start: 0, 2, 2,
    // 3 became 2, 2, 3, 3. Shifting by one place, from the back so that nothing is overwritten too
    // early, restores the starts.
    for (int cell = cells; cell > 0; --cell) {
        grid.cellStart[static_cast<size_t>(cell)] = grid.cellStart[static_cast<size_t>(cell) - 1];
    }
    grid.cellStart[0] = 0;
    // Stamps begin at 0 while the first particle uses 1, so no target looks already tested.
    grid.stamp.assign(mTargets.size(), 0);
    grid.stampValue = 0;
}

// Reports each overlap of a particle with a target as a trigger contact; it moves nothing. It
// needs PlaceTargets and BuildGrid to have run for the current state.
void PhysicsBackend::DetectParticles() {
    const Grid& grid = mGrid;
    if (grid.columns == 0) {
        return;
    }
    const glm::vec2 gridHigh =
        grid.origin +
        glm::vec2(static_cast<float>(grid.columns), static_cast<float>(grid.rows)) * grid.cellSize;
    for (const Particle& particle : mParticles) {
        const glm::vec3 reach(particle.radius);
        const glm::vec3 low = particle.center - reach;
        const glm::vec3 high = particle.center + reach;
        // Needed before the clamping below, which would otherwise put a particle far outside into
        // an edge cell and test it there for nothing.
        if (high.x < grid.origin.x || high.z < grid.origin.y || low.x > gridHigh.x || low.z > gridHigh.y) {
            continue;
        }
        const int column0 =
            std::clamp(static_cast<int>((low.x - grid.origin.x) / grid.cellSize), 0, grid.columns - 1);
        const int column1 =
            std::clamp(static_cast<int>((high.x - grid.origin.x) / grid.cellSize), 0, grid.columns - 1);
        const int row0 =
            std::clamp(static_cast<int>((low.z - grid.origin.y) / grid.cellSize), 0, grid.rows - 1);
        const int row1 =
            std::clamp(static_cast<int>((high.z - grid.origin.y) / grid.cellSize), 0, grid.rows - 1);
        // A new number for each particle makes all earlier stamps stale at once, without clearing
        // the array.
        const uint32_t stamp = ++mGrid.stampValue;
        for (int row = row0; row <= row1; ++row) {
            for (int column = column0; column <= column1; ++column) {
                const size_t cell = static_cast<size_t>(row * grid.columns + column);
                for (int i = grid.cellStart[cell]; i < grid.cellStart[cell + 1]; ++i) {
                    const size_t t = static_cast<size_t>(grid.items[static_cast<size_t>(i)]);
                    if (mGrid.stamp[t] == stamp) {
                        continue; // a target spanning several of the particle's cells
                    }
                    mGrid.stamp[t] = stamp;
                    const Target& target = mTargets[t];
                    // Cheapest test first: layer mask, then boxes, then the exact shape, which for
                    // a mesh means visiting triangles.
                    if ((particle.collidesWith & target.layerBit) == 0 ||
                        !AabbsOverlap(low, high, target.shape.aabbMin, target.shape.aabbMax) ||
                        !bullet::SphereOverlaps(target.shape, particle.center, particle.radius)) {
                        continue;
                    }
                    detail::ContactEvents::Contact contact;
                    // Ordering by instance id gives a pair the same a and b in every step,
                    // whichever of the two is the particle.
                    const bool particleIsA = particle.collider->InstanceId() < target.collider->InstanceId();
                    contact.a = particleIsA ? particle.collider : target.collider;
                    contact.b = particleIsA ? target.collider : particle.collider;
                    contact.trigger = true;
                    // Velocities swap along with the colliders, so velocityA still belongs to a.
                    contact.velocityA = particleIsA ? particle.velocity : target.velocity;
                    contact.velocityB = particleIsA ? target.velocity : particle.velocity;
                    mEvents.AddContact(contact);
                }
            }
        }
    }
}

void PhysicsBackend::IntegrateParticles(float step) {
    // The same sums in the same order as Bullet's step for a body without contacts: pending velocity change,
    // damping, then force and gravity over the step, then the position.
    for (Particle& particle : mParticles) {
        const bool rests = particle.velocity == glm::vec3(0.0f) &&
                           particle.velocityChange == glm::vec3(0.0f) && particle.force == glm::vec3(0.0f) &&
                           !particle.useGravity;
        // A resting particle is left without the posed flag, so its Transform is not written and
        // its version does not change. A requested move counts as work even at zero velocity.
        if (rests && !particle.moved && particle.angularVelocity == glm::vec3(0.0f)) {
            continue;
        }
        particle.posed = true;
        glm::vec3 velocity =
            (particle.velocity + particle.velocityChange * particle.linearFactor) * particle.damping;
        glm::vec3 force = particle.force * particle.linearFactor;
        if (particle.useGravity) {
            // Gravity is multiplied by the mass here and divided by it again below, so all masses
            // fall alike, while a pushed force still moves a heavy particle less.
            force += mGravity * (1.0f / particle.inverseMass) * particle.linearFactor;
        }
        velocity += force * particle.inverseMass * step;
        // Uses the velocity just updated. From rest, with gravity -10, no drag and a step of 0.02
        // s, the velocity becomes -0.2 and the particle drops 0.004 in the first step.
        particle.center += velocity * step;
        particle.velocity = velocity;
        // Forces and velocity changes last for one step; kept, they would push again in the next.
        particle.force = particle.velocityChange = glm::vec3(0.0f);
        if (particle.angularVelocity != glm::vec3(0.0f)) {
            particle.angularVelocity *= particle.angularDamping;
            particle.rotation = IntegrateRotation(particle.rotation, particle.angularVelocity, step);
            // Lets WriteBackParticles leave the rotation alone for particles that only travel.
            particle.turned = true;
        }
    }
}

void PhysicsBackend::WriteBackParticles() {
    for (Particle& particle : mParticles) {
        if (!particle.posed && !particle.moved) {
            continue;
        }
        Transform& transform = *particle.transform;
        // The reverse of ReadParticlePose: from the sphere's centre back to the object's origin.
        const glm::vec3 origin = particle.offset == glm::vec3(0.0f)
                                     ? particle.center
                                     : particle.center - particle.rotation * particle.offset;
        if (particle.turned || particle.moved) {
            transform.SetPositionAndRotation(origin, particle.rotation);
        } else {
            transform.SetPosition(origin);
        }
        particle.posed = particle.turned = particle.moved = false;
        // Read after the write, so that the particle's own change is not taken for an outside one
        // and read back in the next sync.
        particle.seenVersion = transform.version();
    }
}

// Adds to out without clearing it, so hits from other sources can share the list.
void PhysicsBackend::QueryParticles(const glm::vec3& center, float radius, uint32_t layerMask,
                                    std::vector<Collider*>& out) {
    if ((layerMask & mParticleLayers) == 0) {
        return;
    }
    for (Particle& particle : mParticles) {
        if ((layerMask & LayerBit(particle.layer)) == 0) {
            continue;
        }
        // Queries may come between steps, after a script has moved the object, so a stale pose is
        // read again first.
        if (particle.transform->version() != particle.seenVersion) {
            ReadParticlePose(particle);
        }
        const glm::vec3 d = particle.center - center;
        const float reach = radius + particle.radius;
        // Comparing squares avoids a root; spheres that just touch count.
        if (glm::dot(d, d) <= reach * reach) {
            out.push_back(particle.collider);
        }
    }
}

// Looks for the nearest particle along the ray and leaves hit untouched if there is none.
// RaySphere needs a direction of length 1, and so does this.
bool PhysicsBackend::RaycastParticles(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      uint32_t layerMask, RaycastHit& hit) {
    if ((layerMask & mParticleLayers) == 0) {
        return false;
    }
    bool found = false;
    float best = maxDistance;
    for (Particle& particle : mParticles) {
        if ((layerMask & LayerBit(particle.layer)) == 0) {
            continue;
        }
        if (particle.transform->version() != particle.seenVersion) {
            ReadParticlePose(particle);
        }
        const float distance = bullet::RaySphere(origin, direction, particle.center, particle.radius);
        // RaySphere's -1 for a miss fails the first test. The second is strict, so a hit at
        // exactly maxDistance is not reported, and of two equally near the first found stays.
        if (distance >= 0.0f && distance < best) {
            best = distance;
            found = true;
            hit.point = origin + direction * distance;
            hit.normal = glm::normalize(hit.point - particle.center);
            hit.distance = distance;
            hit.collider = particle.collider;
        }
    }
    return found;
}

} // namespace engine
