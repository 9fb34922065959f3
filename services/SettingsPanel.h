// services/SettingsPanel.h: a small settings screen: opening it shows the vibration toggle again, which hides
// itself when its scene starts (HapticOnOff), and the leaderboards button.
//
// Build the toggle outside `settingsPanel` (a later sibling drawn over it), so that it is active when the
// scene starts and its HapticOnOff starts, and hides, in the first frame.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

class SettingsPanel final : public engine::Component {
public:
    engine::Ref<engine::GameObject> settingsPanel;
    engine::Ref<engine::GameObject> hapticButton;
    engine::Ref<engine::Button> openButton;  // opens and closes the panel
    engine::Ref<engine::Button> closeButton; // closes it

    void openSettingsPanel();
    void closeSettingsPanel();
    bool isOpen() const { return settingsPanel && settingsPanel->activeSelf(); }

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
};
