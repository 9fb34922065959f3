// combat/RotateSpinner.h: an arena prop that turns about its own vertical axis, 50 degrees every frame
// (so its speed follows the frame rate).
#pragma once

#include "engine/scene.h"

class RotateSpinner final : public engine::Component {
protected:
    void Update() override;
};
