// services/SoundSettings.h: the settings rows for sound: the effects and music switches ("Sound", "Music")
// and the volume ("soundVolume", in steps of kVolumeStep). Missing keys read as on and the default volume,
// so a first run plays both; GameSounds reads the keys every frame.
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

class SoundSettings final : public engine::Component {
public:
    static constexpr int kVolumeStep = 20;

    engine::Sprite onImage;
    engine::Sprite offImage;
    engine::Ref<engine::Button> soundButton;
    engine::Ref<engine::Button> musicButton;
    engine::Ref<engine::Button> volumeDownButton;
    engine::Ref<engine::Button> volumeUpButton;
    engine::Ref<engine::Text> volumeText;

    void ToggleSound();
    void ToggleMusic();
    // Moves the volume by `steps` volume steps, within 0..100.
    void ChangeVolume(int steps);
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;

private:
    int mShownVolume = -1;
};
