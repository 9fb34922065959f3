// engine/ios/ios_native_bridge.cpp: UIKit's haptic feedback and the vibrate system sound.
#include "engine/native_bridge.h"

#include <AudioToolbox/AudioToolbox.h>
#include <objc/message.h>
#include <objc/runtime.h>

namespace engine {

namespace {

// Haptics go through runtime lookups by class and selector name, so a missing class shows up as
// null at run time. Send covers messages without arguments; those with an integer argument cast
// objc_msgSend to their own signature, since the call must match the method's real parameters.
// PlayHapticFeedback picks a generator class by the range of the type, then allocates,
// initialises, fires and releases it.
id Send(id receiver, const char* selector) {
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(receiver, sel_registerName(selector));
}

class IosBridge final : public NativeBridge {
public:
    bool IsPhone() const override { return true; }
    bool HasHapticFeedback() const override { return true; }
    bool PlayHapticFeedback(int type) override;
    void PlaySystemVibration() override { AudioServicesPlaySystemSound(kSystemSoundID_Vibrate); }
};

// The generators are reached through the Objective-C runtime so that this file stays C++.
bool IosBridge::PlayHapticFeedback(int type) {
    if (type == 7) {
        return true;
    }
    // The object from alloc is owned here, which the release at the end balances.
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
            // Types 1..3 become styles 0..2, so type 2 passes 1. The result replaces the pointer
            // because an initialiser may return another object than alloc did.
            generator = reinterpret_cast<id (*)(id, SEL, long)>(objc_msgSend)(
                generator, sel_registerName("initWithStyle:"), static_cast<long>(type - 1));
            Send(generator, "impactOccurred");
        }
    } else if (type >= 4 && type <= 6) {
        if ((generator = make("UINotificationFeedbackGenerator"))) {
            generator = Send(generator, "init");
            // Types 4..6 become 0..2, so type 5 passes 1.
            reinterpret_cast<void (*)(id, SEL, long)>(objc_msgSend)(
                generator, sel_registerName("notificationOccurred:"), static_cast<long>(type - 4));
        }
    }
    // Still null when the type is out of range or the class was not found.
    if (generator) {
        Send(generator, "release");
        return true;
    }
    return false;
}

} // namespace

NativeBridge& NativeBridge::Current() {
    static IosBridge ios;
    return ios;
}

} // namespace engine
