// services/Native.cpp: the plugin call on Android, the vibration bridge elsewhere.
#include "services/Native.h"

#include "engine/native_bridge.h"
#include "engine/services.h"

#include "services/Vibration.h"

#include <array>
#include <cstdint>

// Turns a level into an amplitude and vibrates for a fixed length. Where a Java side exists the
// plugin gets the call and the method ends there; otherwise the vibration service gets the same
// two values, or nothing happens without services.
void Native::Vibrate(int level) {
    engine::NativeBridge& bridge = engine::NativeBridge::Current();
    if (bridge.HasJava()) {
        // Amplitude first, then length: the order has to agree with kPluginSignature.
        const std::array<int32_t, 2> arguments = {Vibration::Amplitude(level),
                                                  Vibration::kLengthMilliseconds};
        bridge.CallJavaWithContext({kPluginClass, kPluginMethod, kPluginSignature}, arguments);
        return;
    }
    if (engine::Services* services = engine::Services::Current()) {
        services->vibration().Vibrate(Vibration::Amplitude(level), Vibration::kLengthMilliseconds);
    }
}
