// services/HapticOnOff.cpp: the vibration toggle.
#include "services/HapticOnOff.h"

#include "engine/prefs.h"

#include "game/SavedProgress.h"

// Binds a button that flips the saved vibration setting between 0 and 1, and keeps the button's
// picture in step with it. Update rereads the setting rather than being told of a tap, so a change
// made elsewhere shows too.
void HapticOnOff::Start() {
    if (!btn) {
        btn = GetComponent<engine::Button>();
    }
    if (btn) {
        btn->onClick.AddListener([this] { ToogleSound(); });
    }
    // Writes 0 on the first run, so a later toggle starts from a known value.
    if (!engine::PlayerPrefs::HasKey(keys::kHaptic)) {
        engine::PlayerPrefs::SetInt(keys::kHaptic, 0);
    }
    // Hidden last, once the listener is bound.
    gameObject().SetActive(false);
}

void HapticOnOff::Update() {
    engine::Button* button = btn.Get();
    // A missing button, or one whose graphic is not an Image, leaves nothing to repaint.
    auto* image = button ? dynamic_cast<engine::Image*>(button->graphic()) : nullptr;
    if (!image) {
        return;
    }
    const int haptic = engine::PlayerPrefs::GetInt(keys::kHaptic);
    if (haptic == 1) {
        image->sprite = hapticOffImage;
    } else if (haptic == 0) {
        image->sprite = hapticOnImage;
    }
}

void HapticOnOff::ToogleSound() {
    const int haptic = engine::PlayerPrefs::GetInt(keys::kHaptic);
    if (haptic == 1) {
        engine::PlayerPrefs::SetInt(keys::kHaptic, 0);
    } else if (haptic == 0) {
        engine::PlayerPrefs::SetInt(keys::kHaptic, 1);
    }
}

void HapticOnOff::Fields(engine::FieldWriter& out) const {
    out.Field("hapticOnImage", hapticOnImage.name());
    out.Field("hapticOffImage", hapticOffImage.name());
    out.Field("btn", btn);
}
