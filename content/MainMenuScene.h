// content/MainMenuScene.h: the main menu, build index 0.
#pragma once

#include "engine/scene.h"

namespace content {

bool BuildMainMenuScene(engine::Scene& scene);

} // namespace content
