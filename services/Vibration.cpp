// services/Vibration.cpp: the vibration entry point and its platform branches.
#include "services/Vibration.h"

#include "engine/services.h"

#include "services/Native.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#if defined(__APPLE__) && TARGET_OS_IPHONE
#include <AudioToolbox/AudioToolbox.h>
#include <objc/message.h>
#include <objc/runtime.h>
#define SPRITZEL_IOS 1
#endif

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

void Vibration::Vibrate(int level) {
#if defined(SPRITZEL_IOS)
    VibrateIos(level);
#else
    VibrateAnd(level);
#endif
}

void Vibration::VibrateAnd(int level) {
    Native::Vibrate(level);
}

#if defined(SPRITZEL_IOS)

namespace {

id Send(id receiver, const char* selector) {
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(receiver, sel_registerName(selector));
}

// UIKit's feedback generators, reached through the Objective-C runtime so this file stays C++. The level is
// the feedback type: 0 selection, 1..3 light/medium/heavy impact, 4..6 success/warning/failure, 7 none.
bool PlayHapticFeedback(int type) {
    if (type == 7) {
        return true;
    }
    const auto make = [](const char* className) -> id {
        Class generator = objc_getClass(className);
        return generator ? Send(reinterpret_cast<id>(generator), "alloc") : nullptr;
    };
    id generator = nullptr;
    if (type == 0) {
        if ((generator = make("UISelectionFeedbackGenerator"))) {
            generator = Send(generator, "init");
            Send(generator, "selectionChanged");
        }
    } else if (type >= 1 && type <= 3) {
        if ((generator = make("UIImpactFeedbackGenerator"))) {
            generator = reinterpret_cast<id (*)(id, SEL, long)>(objc_msgSend)(
                generator, sel_registerName("initWithStyle:"), static_cast<long>(type - 1));
            Send(generator, "impactOccurred");
        }
    } else if (type >= 4 && type <= 6) {
        if ((generator = make("UINotificationFeedbackGenerator"))) {
            generator = Send(generator, "init");
            reinterpret_cast<void (*)(id, SEL, long)>(objc_msgSend)(
                generator, sel_registerName("notificationOccurred:"), static_cast<long>(type - 4));
        }
    }
    if (generator) {
        Send(generator, "release");
        return true;
    }
    return false;
}

} // namespace

void Vibration::VibrateIos(int level) {
    if (!PlayHapticFeedback(level)) {
        AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    }
}

#else

// No haptic-feedback component here, so the branch takes its fallback: the platform's short vibration.
void Vibration::VibrateIos(int level) {
    (void)level;
    if (engine::Services* services = engine::Services::Current()) {
        services->vibration().Vibrate(engine::VibrationBridge::kMaxStrength, kLengthMilliseconds);
    }
}

#endif
