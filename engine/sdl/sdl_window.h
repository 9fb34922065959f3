// engine/sdl/sdl_window.h: the program's window: an SDL2 window with an OpenGL 3.3 core context (OpenGL ES
// 3.0 where engine/platform.h says so: WebGL2, phones), and the event pump that turns SDL's events into
// engine::Input and window changes.
//
// Open() once, make the GL device and the UI renderer while it lives, then per frame: Pump(input) (it starts
// the input's frame), run the frame, Swap(). Destroy the window last: the context goes with it. Positions
// given to Input are drawable pixels from the bottom-left, so they match Screen and the cameras even on
// high-density displays. Mouse and touch both arrive as pointers (touch is not echoed as mouse); a gamepad's
// left stick and d-pad feed the stick, its south button is Enter and its east button Escape.
#pragma once

#include "engine/input.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>

namespace engine::sdl {

struct WindowSettings {
    std::string title = "Spritzel.io";
    int width = 540; // window points; portrait
    int height = 960;
    bool resizable = true;
    bool hidden = false; // benchmarks draw without showing a window
    bool vsync = true;
};

struct WindowEvents {
    bool quit = false;          // the window was closed (or the system asked the program to end)
    bool resized = false;       // the drawable size changed
    std::optional<bool> paused; // focus lost or minimised (true), back (false)
};

class Window {
public:
    // Null, with `error` saying why, when there is no display or no such context.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts the input's frame and fills it with what happened since the last call.
    WindowEvents Pump(Input& input);
    void Swap();

    glm::ivec2 drawableSize() const;
    // For the UI backend: the SDL_Window* and its SDL_GLContext.
    void* nativeWindow() const;
    void* glContext() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

} // namespace engine::sdl
