// content/Scenes.h: every scene of the game by build index, built in code from data.
#pragma once

#include "engine/scene_runtime.h"

namespace content {

inline constexpr int kMainMenuScene = 0;

// Registers the main menu (0) and the arenas (1..180) with the runtime.
void RegisterScenes(engine::SceneRuntime& runtime);

} // namespace content
