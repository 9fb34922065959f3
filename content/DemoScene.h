// content/DemoScene.h: the engine's show-and-tell scene (build index 999): a floating arena with spinning
// lit shapes, a low-poly fighter spraying a thousand instanced water drops, a particle mist, and a UI panel
// with a button, rich text, fills, a name field, the joystick and an off-screen indicator.
#pragma once

#include "engine/scene.h"
#include "engine/scene_runtime.h"

namespace content {

inline constexpr int kDemoScene = 999;
inline constexpr int kDemoDropCount = 1000;

bool BuildDemoScene(engine::Scene& scene);

} // namespace content
