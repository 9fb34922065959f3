// engine/web/web_platform.cpp: the browser as the platform (engine/platform.h): WebGL2, frames called by
// the page, the data folder flushed to IndexedDB, the back button, the page's state query, and the
// browser's text box, tab and vibration.
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/web/web_services.h"
#include "engine/web/web_text_box.h"

#include <SDL2/SDL.h>

#include <emscripten.h>
#include <string>

// The JavaScript bodies stay as written: clang-format would split their operators ("== =").
// clang-format off
EM_JS(void, spritzel_first_frame_shown, (), {
    if (typeof Module.onFirstFrame === 'function') {
        Module.onFirstFrame();
    }
});
// clang-format on

// engine/web/web_pre.js holds the coalescing: a flush asked for while one runs starts again after it.
// clang-format off
EM_JS(void, spritzel_flush_data_folder, (), {
    if (typeof Module.spritzelFlushDataFolder === 'function') {
        Module.spritzelFlushDataFolder();
    }
});
// clang-format on

namespace engine {

namespace {

std::function<bool()> gFrame;
std::function<std::string(std::string_view)> gAnswer;
std::string gAnswerText; // the last answer, alive until the next question

void Frame(void*) {
    static bool shown = false;
    const bool more = gFrame();
    if (!shown) {
        shown = true;
        spritzel_first_frame_shown();
    }
    if (!more) {
        emscripten_cancel_main_loop();
        std::function<bool()> finished = std::move(gFrame); // its owned state goes once the frame is over
    }
}

// The page's animation frames; the call returns at once (the stack goes with it, so `frame` owns its state).
void HostFrames(std::function<bool()> frame) {
    gFrame = std::move(frame);
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
}

void AnswerQueries(std::function<std::string(std::string_view)> answer) {
    gAnswer = std::move(answer);
}

std::unique_ptr<UrlOpener> MakeUrlOpener() {
    return std::make_unique<web::WebUrlOpener>();
}

std::unique_ptr<VibrationBridge> MakeVibration() {
    return std::make_unique<web::WebVibration>();
}

// A phone's back button or gesture reaches the page as history navigation (engine/web/web_pre.js keeps one
// entry to go back to); the game hears it as SDL's back key, which the window maps to Escape.
void PushBackKey() {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        event.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&event);
    }
}

} // namespace

const Platform& CurrentPlatform() {
    static const Platform browser{.screenAlways = true,
                                  .glEs = true,
                                  .glslVersion = "#version 300 es",
                                  .hostFrames = HostFrames,
                                  .syncTextBox = web::SyncTextBox,
                                  .flushDataFolder = spritzel_flush_data_folder,
                                  .answerQueries = AnswerQueries,
                                  .makeUrlOpener = MakeUrlOpener,
                                  .makeVibration = MakeVibration};
    return browser;
}

} // namespace engine

// Called by the page (engine/web/web_pre.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void spritzel_web_back() {
    engine::PushBackKey();
}

// The page is going away or out of sight, and frames stop until it is back: save now, and flush.
EMSCRIPTEN_KEEPALIVE void spritzel_web_page_hidden() {
    if (engine::PlayerPrefs::HasStore()) {
        engine::PlayerPrefs::Save();
    }
    spritzel_flush_data_folder();
}

// The running game's answer to `question` (engine/platform.h), or null before it runs.
EMSCRIPTEN_KEEPALIVE const char* spritzel_web_query(const char* question) {
    if (!engine::gAnswer || !question) {
        return nullptr;
    }
    engine::gAnswerText = engine::gAnswer(question);
    return engine::gAnswerText.c_str();
}

} // extern "C"
