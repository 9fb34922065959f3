// engine/sdl/sdl_device.cpp: SDL_OpenURL and gamepad rumble.
#include "engine/sdl/sdl_device.h"

#include "engine/log.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

namespace engine::sdl {

namespace {

// A URL's scheme, for log lines: "mailto", "https".
std::string Scheme(std::string_view url) {
    const size_t colon = url.find(':');
    return std::string(colon == std::string_view::npos ? std::string_view("(no scheme)")
                                                       : url.substr(0, colon));
}

} // namespace

bool SdlUrlOpener::OpenUrl(std::string_view url) {
    // SDL_OpenURL needs a terminated C string, which a string_view does not promise.
    const std::string text(url);
    if (mode() != ServiceMode::Working) {
        Log::Line("url opener: ", mode() == ServiceMode::Unavailable ? "not available" : "failed", "; ",
                  Scheme(url), " link not opened: ", text);
        return false;
    }
    // SDL_WasInit returns 0 while the video subsystem is not running, so a headless run ends here.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        Log::Line("url opener: no display to open the ", Scheme(url), " link on: ", text);
        return false;
    }
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Line("url opener: could not open ", text, ": ", SDL_GetError());
        return false;
    }
    Log::Line("url opener: opened ", text);
    return true;
}

uint16_t SdlVibration::MotorForce(int strength) {
    const int clamped = std::clamp(strength, kMinStrength, kMaxStrength);
    // Multiplying first keeps the precision of the integer division. With a maximum of 255,
    // strength 128 gives 128 * 65535 / 255 = 32896, and 255 gives the full 65535.
    return static_cast<uint16_t>(clamped * 0xFFFF / kMaxStrength);
}

void SdlVibration::Vibrate(int strength, int lengthMilliseconds) {
    int clamped = strength;
    int length = lengthMilliseconds;
    if (!ReadyToPlay(clamped, length)) {
        return;
    }
    int rumbled = 0;
    int failed = 0;
    // Without the subsystem both counts stay 0, and the log line at the end reports no gamepad.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        const uint16_t force = MotorForce(clamped);
        // The loop runs over device indices, but open pads are looked up by instance id, hence the
        // conversion. A pad that is not open comes back null and counts as neither rumbled nor
        // failed.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // Only pads the window already opened: opening one here would take its events from the window.
            SDL_GameController* pad = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
            if (!pad) {
                continue;
            }
            // SDL returns 0 on success and ends the rumble by itself after the given length.
            if (SDL_GameControllerRumble(pad, force, force, static_cast<Uint32>(length)) == 0) {
                ++rumbled;
            } else {
                ++failed;
            }
        }
    }
    // One pad that rumbles is enough for this line; failures are mentioned only when none did.
    if (rumbled > 0) {
        Log::Line("vibration: strength ", clamped, " for ", length, " ms on ", rumbled, " gamepad",
                  rumbled == 1 ? "" : "s");
    } else {
        Log::Line("vibration: strength ", clamped, " for ", length,
                  " ms: ", failed > 0 ? "the gamepad cannot rumble" : "no gamepad attached");
    }
}

} // namespace engine::sdl
