// engine/sdl/sdl_device.h: the desktop's URL opener and vibration, through SDL (engine/services.h).
//
// Both need the SDL subsystems the window starts; in a headless run (no window, SDL not started) they do
// nothing but log, and the opener reports failure, so a run without a display never launches a browser.
#pragma once

#include "engine/services.h"

namespace engine::sdl {

// SDL_OpenURL: hands the address to the desktop's opener (xdg-open and the like).
class SdlUrlOpener final : public UrlOpener {
public:
    bool OpenUrl(std::string_view url) override;
};

// Rumble on every attached gamepad the window opened: both motors at strength/255 of full force for the
// length given. Logs one line per vibration, with or without a gamepad.
class SdlVibration final : public VibrationBridge {
public:
    void Vibrate(int strength, int lengthMilliseconds) override;
    // The motor force SDL takes (0..0xFFFF) for a strength of 1..255.
    static uint16_t MotorForce(int strength);
};

} // namespace engine::sdl
