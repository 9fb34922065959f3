// services/SettingsPanel.cpp: opening and closing the settings.
#include "services/SettingsPanel.h"

// Wires the two buttons to the open and close methods, which switch the panel and the haptic
// button together. The panel's own active flag is the only record of being open, so the toggle
// cannot drift from what is shown.
void SettingsPanel::Start() {
    if (openButton) {
        openButton->onClick.AddListener([this] { isOpen() ? closeSettingsPanel() : openSettingsPanel(); });
    }
    if (closeButton) {
        closeButton->onClick.AddListener([this] { closeSettingsPanel(); });
    }
    // The haptic button is left alone here, since it must stay active to start.
    if (settingsPanel) {
        settingsPanel->SetActive(false);
    }
}

void SettingsPanel::openSettingsPanel() {
    if (settingsPanel) {
        settingsPanel->SetActive(true);
    }
    if (hapticButton) {
        hapticButton->SetActive(true);
    }
}

void SettingsPanel::closeSettingsPanel() {
    if (settingsPanel) {
        settingsPanel->SetActive(false);
    }
    if (hapticButton) {
        hapticButton->SetActive(false);
    }
}

void SettingsPanel::Fields(engine::FieldWriter& out) const {
    out.Field("settingsPanel", settingsPanel);
    out.Field("hapticButton", hapticButton);
    out.Field("isOpen", isOpen());
}
