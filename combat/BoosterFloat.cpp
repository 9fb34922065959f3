// combat/BoosterFloat.cpp: a pickup settling on the floor.
#include "combat/BoosterFloat.h"

#include "engine/math.h"
#include "engine/physics.h"
#include "engine/scene_runtime.h"

#include <cmath>

namespace {
constexpr float kRemoveBelow = -30.0f;
}

void BoosterFloat::Start() {
    FindFloor();
}

void BoosterFloat::FindFloor() {
    engine::RaycastHit hit;
    mHasFloor = runtime().Get<engine::PhysicsWorld>().Raycast(transform().position(), -engine::kUp,
                                                              engine::kInfiniteDistance, floorMask, hit);
    mRestHeight = mHasFloor ? hit.point.y + hoverHeight : kRemoveBelow - 1.0f;
}

void BoosterFloat::Update() {
    const float dt = runtime().time.deltaTime();
    mTime += dt;
    if (mLanded) {
        // The floor under a resting pickup can sink or go (a falling tile): it follows the floor down,
        // or falls away with it instead of hanging in the air.
        FindFloor();
        mLanded = mHasFloor;
    }
    glm::vec3 position = transform().position();
    if (!mLanded) {
        position.y = std::max(mRestHeight, position.y - fallSpeed * dt);
        mLanded = mHasFloor && position.y <= mRestHeight;
        mTime = 0.0f;
    } else {
        position.y = mRestHeight + 0.25f * std::sin(mTime * 3.0f);
    }
    transform().SetPosition(position);
    transform().Rotate(engine::kUp, 90.0f * dt);
    if (position.y < kRemoveBelow) {
        scene().Destroy(gameObject());
    }
}
