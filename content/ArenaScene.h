// content/ArenaScene.h: builds the scene of one arena level from its data: the match controller and its
// wiring, the player, the in-match screens, the floor and its points, the cameras, and the templates of the
// bots, their water and the pickups.
//
// The structure the match relies on: the object tagged "manager" named "GameManager"; the player tagged
// "player" whose last children are the level-up effect, the win camera point and (added at start) the
// character model; the canvas tagged "canvas" holding every screen, "emptyForNames", "emptyBoosterItem"
// and "indicatorpanel"; the object tagged "boosterGenerator"; the cameras "Main Camera" (tagged
// "MainCamera") and "UICamera".
#pragma once

#include "engine/scene.h"

#include "content/ArenaData.h"

namespace content {

// False, after logging why, when the shared data an arena needs (identities, characters) is unusable.
bool BuildArenaScene(engine::Scene& scene, const ArenaData& arena);

} // namespace content
