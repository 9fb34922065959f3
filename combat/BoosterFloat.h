// combat/BoosterFloat.h: how a dropped pickup comes to rest: it falls onto the floor below it and then
// hovers there, bobbing and turning, so fighters run into it. A pickup with no floor under it falls away
// and is removed far below the arena; one whose floor sinks goes down with it, and one whose floor goes
// falls away then.
#pragma once

#include "engine/scene.h"

#include <cstdint>

class BoosterFloat final : public engine::Component {
public:
    uint32_t floorMask = 0;
    float hoverHeight = 1.6f;
    float fallSpeed = 9.0f;

protected:
    void Start() override;
    void Update() override;

private:
    void FindFloor();

    float mRestHeight = 0.0f;
    bool mHasFloor = false;
    bool mLanded = false;
    float mTime = 0.0f;
};
