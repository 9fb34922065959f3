// content/BackKey.cpp: Escape routes.
#include "content/BackKey.h"

#include "engine/input.h"
#include "engine/scene_runtime.h"

namespace content {

// Presses at most one button for each press of Escape; a shown panel whose button is hidden or not
// interactable is passed over for the next route.
void BackKey::Update() {
    if (!runtime().input.GetKeyDown(engine::Key::Escape)) {
        return;
    }
    for (const auto& [panel, button] : mRoutes) {
        if (panel && panel->activeInHierarchy() && button && button->gameObject().activeInHierarchy() &&
            button->IsInteractable()) {
            button->onClick.Invoke();
            return;
        }
    }
}

} // namespace content
