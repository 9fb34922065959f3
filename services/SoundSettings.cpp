// services/SoundSettings.cpp: the sound switches and the volume.
#include "services/SoundSettings.h"

#include "engine/prefs.h"

#include "game/SavedProgress.h"
#include "services/GameSounds.h"

#include <algorithm>
#include <string>

namespace {

// Turns clicks on the sound buttons into stored preference keys, and shows those keys on the
// buttons and the volume label. A click writes its key first and then has GameSounds apply the
// settings, while Update reads the keys back each frame, so the display follows the stored values
// and not the clicks. A switch counts as on only when its key holds exactly 1, which is also what
// a missing key reads as.
bool On(const char* key) {
    return engine::PlayerPrefs::GetInt(key, 1) == 1;
}

// Clamped on reading too, so a stored 140 is shown, and stepped from, as 100.
int Volume() {
    return std::clamp(engine::PlayerPrefs::GetInt(keys::kSoundVolume, keys::kDefaultSoundVolume), 0, 100);
}

void ShowSwitch(engine::Button* button, bool on, const engine::Sprite& onImage,
                const engine::Sprite& offImage) {
    if (auto* image = button ? dynamic_cast<engine::Image*>(button->graphic()) : nullptr) {
        image->sprite = on ? onImage : offImage;
    }
}

} // namespace

void SoundSettings::Start() {
    if (soundButton) {
        soundButton->onClick.AddListener([this] { ToggleSound(); });
    }
    if (musicButton) {
        musicButton->onClick.AddListener([this] { ToggleMusic(); });
    }
    if (volumeDownButton) {
        volumeDownButton->onClick.AddListener([this] { ChangeVolume(-1); });
    }
    if (volumeUpButton) {
        volumeUpButton->onClick.AddListener([this] { ChangeVolume(1); });
    }
}

void SoundSettings::Update() {
    ShowSwitch(soundButton.Get(), On(keys::kSound), onImage, offImage);
    ShowSwitch(musicButton.Get(), On(keys::kMusic), onImage, offImage);
    const int volume = Volume();
    // mShownVolume starts at -1, a value Volume() cannot return, so the label is written the first
    // time it is available and afterwards only on a change.
    if (volumeText && volume != mShownVolume) {
        mShownVolume = volume;
        volumeText->text = std::to_string(volume) + "%";
    }
}

void SoundSettings::ToggleSound() {
    engine::PlayerPrefs::SetInt(keys::kSound, On(keys::kSound) ? 0 : 1);
    GameSounds::Of(runtime()).ApplySettings(); // heard at once, not from the next frame
}

void SoundSettings::ToggleMusic() {
    engine::PlayerPrefs::SetInt(keys::kMusic, On(keys::kMusic) ? 0 : 1);
    GameSounds::Of(runtime()).ApplySettings(); // heard at once, not from the next frame
}

void SoundSettings::ChangeVolume(int steps) {
    // The clamp can shorten a step: 90 plus 20 is stored as 100, and the next step down gives 80,
    // not 90.
    engine::PlayerPrefs::SetInt(keys::kSoundVolume, std::clamp(Volume() + steps * kVolumeStep, 0, 100));
    GameSounds::Of(runtime()).ApplySettings(); // heard at once, not from the next frame
}

void SoundSettings::Fields(engine::FieldWriter& out) const {
    out.Field("sound", On(keys::kSound));
    out.Field("music", On(keys::kMusic));
    out.Field("volume", Volume());
}
