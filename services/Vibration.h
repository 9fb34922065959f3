// services/Vibration.h: the game's one entry point for a short vibration, and its platform branches.
//
// Every call site checks the "Haptic" setting (off by default) before asking. Levels map to a strength:
// 1 → 50, 2 → 100, any other → 255, always for 50 ms. The game uses level 2.
#pragma once

class Vibration {
public:
    static void Vibrate(int level);
    static void VibrateAnd(int level);
    static void VibrateIos(int level);
    static bool IsHapticSupported() { return true; }
    // The strength handed to the device for a level.
    static int Amplitude(int level);
    static constexpr int kLengthMilliseconds = 50;
};
