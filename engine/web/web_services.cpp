// engine/web/web_services.cpp: a new tab and navigator.vibrate.
#include "engine/web/web_services.h"

#include "engine/log.h"

#include <emscripten.h>
#include <string>

// The JavaScript bodies stay as written: clang-format would split their operators ("== =").
// clang-format off
// 1 opened, 2 left for the next touch, 0 not a web address or mail link.
EM_JS(int, spritzel_open_url, (const char* address), {
    const url = UTF8ToString(address);
    if (!/^(https?|mailto):/i.test(url)) {
        return 0;
    }
    const open = () => {
        const tab = window.open(url, '_blank');
        if (tab) {
            tab.opener = null;
        }
        return tab;
    };
    if (open()) {
        return 1;
    }
    window.addEventListener('pointerup', open, {once: true});
    return 2;
});
// clang-format on

// clang-format off
EM_JS(int, spritzel_vibrate, (int milliseconds), {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') {
        return 0;
    }
    return navigator.vibrate(milliseconds) ? 1 : 0;
});
// clang-format on

namespace engine::web {

namespace {

const char* ModeWord(ServiceMode mode) {
    return mode == ServiceMode::Unavailable ? "not available" : "failed";
}

} // namespace

bool WebUrlOpener::OpenUrl(std::string_view url) {
    const std::string text(url);
    if (mode() != ServiceMode::Working) {
        Log::Line("url opener: ", ModeWord(mode()), "; link not opened: ", text);
        return false;
    }
    switch (spritzel_open_url(text.c_str())) {
    case 1:
        Log::Line("url opener: opened ", text, " in a new tab");
        return true;
    case 2:
        Log::Line("url opener: the browser held back the tab; ", text, " opens at the next touch");
        return true;
    default:
        Log::Line("url opener: not a web or mail address, not opened: ", text);
        return false;
    }
}

void WebVibration::Vibrate(int strength, int lengthMilliseconds) {
    int clamped = strength;
    int length = lengthMilliseconds;
    if (!ReadyToPlay(clamped, length)) {
        return;
    }
    if (spritzel_vibrate(length)) {
        Log::Line("vibration: ", length, " ms through the browser");
    } else {
        Log::Line("vibration: ", length, " ms: this browser cannot vibrate");
    }
}

} // namespace engine::web
