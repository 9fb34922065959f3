// engine/offline/overlay.h: the full-screen canvases the offline providers show their screens on.
#pragma once

#include "engine/scene.h"

#include <string>

namespace engine::offline {

// Above every canvas a game makes (its menus stay well below these).
inline constexpr int kRewardedClipSortingOrder = 32000;
inline constexpr int kLeaderboardsSortingOrder = 31000;

// A canvas at the scene's root that survives scene loads, with a transparent full-screen first child that
// takes every touch the screen's own widgets do not, so nothing below is clicked while it is shown.
GameObject& MakeOverlayCanvas(Scene& scene, std::string name, int sortingOrder);
// Hides it at once and destroys it at the end of the frame (safe from inside its own button's click).
void CloseOverlay(GameObject& canvas);

} // namespace engine::offline
