// services/Vibration.cpp: the vibration entry point and its platform branches.
#include "services/Vibration.h"

#include "engine/native_bridge.h"
#include "engine/services.h"

#include "services/Native.h"

int Vibration::Amplitude(int level) {
    switch (level) {
    case 1:
        return 50;
    case 2:
        return 100;
    default:
        return 255;
    }
}

// iOS plays UIKit's feedback; every other platform goes through the plugin path.
void Vibration::Vibrate(int level) {
    if (engine::NativeBridge::Current().HasHapticFeedback()) {
        VibrateIos(level);
    } else {
        VibrateAnd(level);
    }
}

void Vibration::VibrateAnd(int level) {
    Native::Vibrate(level);
}

// The level is the feedback type (engine/native_bridge.h); a type UIKit cannot play falls back to the
// system vibration.
void Vibration::VibrateIos(int level) {
    engine::NativeBridge& bridge = engine::NativeBridge::Current();
    if (!bridge.HasHapticFeedback()) {
        // No haptic-feedback component here, so the branch takes its fallback: the platform's short
        // vibration.
        if (engine::Services* services = engine::Services::Current()) {
            services->vibration().Vibrate(engine::VibrationBridge::kMaxStrength, kLengthMilliseconds);
        }
        return;
    }
    if (!bridge.PlayHapticFeedback(level)) {
        bridge.PlaySystemVibration();
    }
}
