// services/HapticOnOff.h: the settings button that turns vibration feedback on and off (the "Haptic" key).
//
// It hides its own button when its scene starts; a settings screen shows it again (SettingsPanel).
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

class HapticOnOff final : public engine::Component {
public:
    engine::Sprite hapticOnImage;  // shown while "Haptic" is 0
    engine::Sprite hapticOffImage; // shown while "Haptic" is 1
    engine::Ref<engine::Button> btn;

    // Kept as given (it toggles the vibration setting, not sound): 1 becomes 0, 0 becomes 1, any other
    // value stays.
    void ToogleSound();
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;
};
