// content/ServicesDemo.h: the services' screens in the game's look, and the QA scene that shows them.
//
// - MakeServiceScreens: how the offline providers' rewarded clip and leaderboards screen look in this game
//   (engine/services.h ServiceScreens), built from the UiKit widgets.
// - BuildSettingsPanel: the settings screen with the vibration toggle and the leaderboards button, for
//   any menu to host.
// - BuildServicesDemo: scene 997 "ServicesDemo": the rewarded clip, the leaderboards, the rating stars and
//   the settings with the vibration toggle, each driven by the game's own service components.
#pragma once

#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui.h"

#include <glm/glm.hpp>

#include <memory>

class RateStars;
class SettingsPanel;

namespace content {

inline constexpr int kServicesDemoScene = 997;

std::shared_ptr<engine::ServiceScreens> MakeServiceScreens();

// Adds to `canvas`: a gear button ("settingsButton") at the top right, the panel ("settingsPanel") with a
// leaderboards button ("leaderboardButton") and a close button ("settingsCloseButton"), and over it the
// vibration toggle ("hapticButton"). Returns the panel's component.
SettingsPanel& BuildSettingsPanel(engine::GameObject& canvas);

// Adds to `parent` a row of five star buttons ("star1" … "star5") centred at `anchor` + `offset`, drawn
// `unpicked` until picked, with the RateStars component that they drive; the caller gives it its submit
// button.
RateStars& BuildRatingStars(engine::GameObject& parent, const glm::vec2& anchor, const glm::vec2& offset,
                            const engine::Sprite& unpicked);

bool BuildServicesDemo(engine::Scene& scene);

} // namespace content
