// app/WindowRun.cpp: window, GL device and UI backend set up around the game's frame loop.
#include "WindowRun.h"

#include "engine/gl/gl_device.h"
#include "engine/imgui/imgui_ui_renderer.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/sdl/sdl_window.h"
#include "engine/ui.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

constexpr float kScreenshotFrameSeconds = 1.0f / 60.0f;

// Real time between frames; the runtime caps long ones itself.
class FrameClock {
public:
    float Tick() {
        const auto now = std::chrono::steady_clock::now();
        const float seconds = std::chrono::duration<float>(now - mLast).count();
        mLast = now;
        return std::max(seconds, 1e-4f);
    }

private:
    std::chrono::steady_clock::time_point mLast = std::chrono::steady_clock::now();
};

} // namespace

int RunWindow(Game& game, const WindowRunOptions& options) {
    engine::SceneRuntime& runtime = game.runtime();
    std::string error;
    engine::sdl::WindowSettings settings;
    settings.vsync = !options.screenshot; // a screenshot needs no pacing
    const auto window = engine::sdl::Window::Open(settings, error);
    if (!window) {
        std::cerr << "spritzel: " << error << "\n";
        return kWindowUnavailable;
    }
    auto device = engine::gl::GlDevice::Create(error);
    if (!device) {
        std::cerr << "spritzel: the OpenGL renderer could not start: " << error << "\n";
        return kWindowUnavailable;
    }
    auto ui = engine::imgui::ImGuiUiRenderer::Create(window->nativeWindow(), window->glContext(),
                                                     engine::imgui::FontFiles::Default(), error);
    if (!ui) {
        std::cerr << "spritzel: " << error << "\n";
        return kWindowUnavailable;
    }
    engine::gl::GlDevice& gl = *device;
    engine::RenderSystem& render = runtime.Get<engine::RenderSystem>();
    engine::UiSystem& uiSystem = runtime.Get<engine::UiSystem>();
    engine::Screen& screen = runtime.Get<engine::Screen>();
    render.SetDevice(std::move(device));
    uiSystem.SetRenderer(std::move(ui));
    const auto resize = [&] {
        const glm::ivec2 size = window->drawableSize();
        screen.SetSize(size.x, size.y);
    };
    resize();

    int status = EXIT_SUCCESS;
    FrameClock clock;
    for (int frame = 1;; ++frame) {
        const engine::sdl::WindowEvents events = window->Pump(runtime.input);
        if (events.quit) {
            break;
        }
        if (events.resized) {
            resize();
        }
        if (events.paused) {
            runtime.SetApplicationPaused(*events.paused);
        }
        const float seconds = clock.Tick();
        game.Frame(options.screenshot ? kScreenshotFrameSeconds : seconds);
        if (runtime.quitRequested()) {
            break;
        }
        if (options.screenshot && frame >= options.frames.value_or(1)) {
            if (!gl.SaveScreenshot(*options.screenshot, error)) {
                std::cerr << "spritzel: screenshot failed: " << error << "\n";
                status = EXIT_FAILURE;
            } else {
                engine::Log::Line("screenshot: ", options.screenshot->string(), " (", screen.width(), "x",
                                  screen.height(), ", frame ", frame, ", ", gl.rendererName(), ")");
            }
            break;
        }
        gl.Present(screen.width(), screen.height());
        window->Swap();
        if (!options.screenshot && options.frames && frame >= *options.frames) {
            break;
        }
        if (runtime.applicationPaused()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // minimised: no need to spin
        }
    }
    // The GL objects go while their context still exists.
    uiSystem.SetRenderer(nullptr);
    render.SetDevice(nullptr);
    screen.SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
    game.Shutdown();
    return status;
}
