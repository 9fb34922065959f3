// content/GalleryScene.h: the art gallery (build index 998) for looking the procedural art over: every
// character running on a floor, seen from the game's 60-degree camera, and under it every portrait, flag
// and medal as the screens show them.
#pragma once

#include "engine/scene.h"

namespace content {

inline constexpr int kGalleryScene = 998;

bool BuildGalleryScene(engine::Scene& scene);

} // namespace content
