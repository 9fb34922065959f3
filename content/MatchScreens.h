// content/MatchScreens.h: the in-match canvas: every panel, button, text and image of the screen
// controller, named by its field, plus the joystick, the name-panel and pickup-label containers and the
// off-screen indicators.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

#include "game/Family.h"

template <class Family>
class UIManagerT;

namespace content {

struct MatchScreens {
    engine::Component* screens = nullptr; // the family's UIManager
    engine::Joystick* joystick = nullptr;
    engine::GameObject* canvas = nullptr;
    // The home buttons of the pre-match menu, the pause menu and the result screen.
    engine::Button* preMatchHome = nullptr;
    engine::Button* pauseHome = nullptr;
    engine::Button* scoreHome = nullptr;
};

// The canvas with the screen controller of the arena's family.
template <class Family>
MatchScreens BuildMatchScreens(engine::Scene& scene);

// The spray where water lands (combat/WaterSplashes.h), built with the screens as the rest of what a player
// sees of a hit and a knock-out.
void BuildWaterSplashes(engine::Scene& scene);

// The template of a fighter's floating name panel: its first child's first child carries the name text and
// that node's first child the flag.
void BuildNamePanel(engine::GameObject& root);
// The template of a pickup's floating label.
void BuildPickupLabel(engine::GameObject& root, const std::string& caption, const engine::Color& colour);

} // namespace content
