// combat/RotateSpinner.cpp: the turning prop.
#include "combat/RotateSpinner.h"

#include "engine/math.h"

namespace {
// Applies a fixed turn per Update, with no frame-time factor.
constexpr float kDegreesPerFrame = 50.0f;
}

void RotateSpinner::Update() {
    transform().Rotate(engine::kUp, kDegreesPerFrame);
}
