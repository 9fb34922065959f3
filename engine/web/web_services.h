// engine/web/web_services.h: the browser's URL opener and vibration (engine/services.h).
//
// WebUrlOpener opens the address in a new tab (mailto: in the mail program), with no way back to this
// page from it. A browser lets a page open a tab only shortly after the player touched it; where it
// refuses, the address opens at the player's next touch. WebVibration uses the vibration API
// (navigator.vibrate) where the browser has one, for the length given; the API has no strength. Both log
// one line per call, as SDL's do; whether to vibrate at all is the game's Haptic setting, decided before
// the call.
#pragma once

#include "engine/services.h"

namespace engine::web {

class WebUrlOpener final : public UrlOpener {
public:
    bool OpenUrl(std::string_view url) override;
};

class WebVibration final : public VibrationBridge {
public:
    void Vibrate(int strength, int lengthMilliseconds) override;
};

} // namespace engine::web
