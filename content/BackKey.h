// content/BackKey.h: Escape (or a gamepad's back button) as a player expects it: it pauses a match and
// goes back one step in a menu, by pressing the button that screen offers for it.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include <utility>
#include <vector>

namespace content {

class BackKey final : public engine::Component {
public:
    // While `panel` is shown, Escape presses `button`; the first shown panel of the list wins.
    void Route(engine::GameObject& panel, engine::Button& button) { mRoutes.emplace_back(&panel, &button); }

protected:
    void Update() override;

private:
    std::vector<std::pair<engine::Ref<engine::GameObject>, engine::Ref<engine::Button>>> mRoutes;
};

} // namespace content
