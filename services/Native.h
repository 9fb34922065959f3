// services/Native.h: the Android bridge to the game's Java vibration plugin.
//
// On Android it calls the class-wide Java method vibrate(Context, int strength, int length) of
// com.quillfen.nativereceiverplugin.Vibration with the application context, the level's strength and 50.
// Elsewhere the same strength and length go to the platform's vibration bridge (engine/services.h): on
// desktop a gamepad's rumble.
#pragma once

class Native {
public:
    static constexpr const char* kPluginClass = "com/quillfen/nativereceiverplugin/Vibration";
    static constexpr const char* kPluginMethod = "vibrate";
    static constexpr const char* kPluginSignature = "(Landroid/content/Context;II)V";

    static void Vibrate(int level);
};
