// engine/platform.h: what the platform this build runs on is like, for the few choices the window, the UI
// backend, the frame loop and the services make by it.
//
// CurrentPlatform() is defined by the one backend folder the build compiles for it: engine/desktop
// (OpenGL 3.3 core, the program's own loop), engine/web (a browser: WebGL2, frames called by the page, its
// own text box, URL opener and vibration), engine/android and engine/ios (OpenGL ES 3.0 under SDL's loop).
// It never changes while the program runs. A null hook means "as on the desktop".
#pragma once

#include "engine/services.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Input;

struct Platform {
    // There is always a screen to draw on (a phone's, a browser's canvas); elsewhere the program looks for
    // a display (DISPLAY or WAYLAND_DISPLAY) before it opens a window.
    bool screenAlways = false;
    // The window asks for OpenGL ES 3.0 (WebGL2, phones) rather than OpenGL 3.3 core.
    bool glEs = false;
    // The first line of the UI backend's shaders, matching that context.
    const char* glslVersion = "#version 330 core";
    // Where the host calls each frame and the program must give the thread back between them (the
    // browser). RunFrameLoop (engine/frame_loop.h) hands `frame` over; it returns before the first frame.
    void (*hostFrames)(std::function<bool()> frame) = nullptr;
    // A text box of the platform's own over the field being edited (the browser's HTML input, which opens
    // a phone's keyboard): called once a frame after the window's events, it shows, moves or hides the box
    // by input.textInputArea() and feeds its text back with PushTextReplacement.
    void (*syncTextBox)(Input& input) = nullptr;
    // Writes the data folder back to where it is kept, where writing a file does not keep it (the
    // browser's IndexedDB): engine/data_folder.h.
    void (*flushDataFolder)() = nullptr;
    // Lets the host page ask the running game questions (engine/web: the page's spritzel.state() and
    // spritzel.rect(name), which the browser test reads). `answer` is called on the main thread, between
    // frames, with the question's text.
    void (*answerQueries)(std::function<std::string(std::string_view question)> answer) = nullptr;
    // The platform's own URL opener and vibration (the browser's new tab and vibration API); null: SDL's
    // (engine/sdl/sdl_device.h). The offline set installs them like its own, each in its settings' mode.
    std::unique_ptr<UrlOpener> (*makeUrlOpener)() = nullptr;
    std::unique_ptr<VibrationBridge> (*makeVibration)() = nullptr;
};

const Platform& CurrentPlatform();

} // namespace engine
