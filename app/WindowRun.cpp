// app/WindowRun.cpp: window, GL device and UI backend set up around the game's frame loop.
#include "WindowRun.h"

#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/gl/gl_device.h"
#include "engine/imgui/imgui_ui_renderer.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/render.h"
#include "engine/sdl/sdl_window.h"
#include "engine/sdl_mixer/mixer_device.h"
#include "engine/ui.h"

#include "StateReport.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <thread>
#include <utility>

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

// Mesa's software rasteriser frees and takes back megabytes of scene data every frame. With glibc's
// defaults, those blocks go back to the kernel and come back as fresh pages (a page fault on each first
// touch); fixed thresholds keep them in the heap for reuse. Set before the GL context exists, and only
// where glibc is the allocator.
void KeepFreedBlocksForReuse() {
#ifdef __GLIBC__
    constexpr int kTrimThreshold = 256 << 20;
    constexpr int kMapThreshold = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kMapThreshold);
#endif
}

// The host page's questions (engine/platform.h): "state" is the state line; "rect NAME" is where the
// active UI object of that name is, {"x", "y", "width", "height"} in drawable pixels from the top-left, so
// that a browser test touches what a player would; null when there is none. Anything else: null.
std::string Answer(Game& game, StateReport& report, std::string_view question) {
    if (question == "state") {
        return JsonLine(report.Take());
    }
    constexpr std::string_view kRect = "rect ";
    if (question.starts_with(kRect)) {
        engine::SceneRuntime& runtime = game.runtime();
        const engine::GameObject* object = runtime.scene.Find(question.substr(kRect.size()));
        const auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
        if (rect) {
            const engine::Rect area = rect->screenRect();
            const float height = static_cast<float>(runtime.Get<engine::Screen>().height());
            return JsonLine({{"x", area.min.x},
                             {"y", height - area.max.y},
                             {"width", area.width()},
                             {"height", area.height()}});
        }
    }
    return "null";
}

} // namespace

struct WindowSession::Parts {
    std::unique_ptr<engine::sdl::Window> window;
    engine::gl::GlDevice* gl = nullptr;
    bool closed = false;
    bool frameToShow = false; // drawn, not yet swapped onto the screen
};

std::unique_ptr<WindowSession> WindowSession::Open(Game& game, bool vsync,
                                                   std::optional<WindowSize> windowSize, std::string& error) {
    engine::SceneRuntime& runtime = game.runtime();
    engine::sdl::WindowSettings settings;
    settings.vsync = vsync;
    if (windowSize) {
        settings.width = windowSize->width;
        settings.height = windowSize->height;
    }
    KeepFreedBlocksForReuse();
    auto parts = std::make_unique<Parts>();
    parts->window = engine::sdl::Window::Open(settings, error);
    if (!parts->window) {
        return nullptr;
    }
    auto device = engine::gl::GlDevice::Create(error);
    if (!device) {
        error = "the OpenGL renderer could not start: " + error;
        return nullptr;
    }
    auto ui = engine::imgui::ImGuiUiRenderer::Create(
        parts->window->nativeWindow(), parts->window->glContext(), engine::imgui::FontFiles::Default(), error,
        engine::CurrentPlatform().glslVersion);
    if (!ui) {
        return nullptr;
    }
    ui->SetSnapshots(device.get());
    parts->gl = device.get();
    runtime.Get<engine::RenderSystem>().SetDevice(std::move(device));
    runtime.Get<engine::UiSystem>().SetRenderer(std::move(ui));
    const glm::ivec2 size = parts->window->drawableSize();
    runtime.Get<engine::Screen>().SetSize(size.x, size.y);
    // A machine without an audio output still plays, silently.
    std::string audioError;
    if (auto mixer = engine::sdl_mixer::MixerDevice::Open({}, audioError)) {
        runtime.Get<engine::Audio>().SetDevice(std::move(mixer));
    } else {
        engine::Log::Line("playing without sound: ", audioError);
    }
    return std::unique_ptr<WindowSession>(new WindowSession(game, std::move(parts)));
}

WindowSession::WindowSession(Game& game, std::unique_ptr<Parts> parts)
    : mGame(game)
    , mParts(std::move(parts)) {}

WindowSession::~WindowSession() {
    // The GL objects go while their context still exists.
    engine::SceneRuntime& runtime = mGame.runtime();
    runtime.Get<engine::Audio>().SetDevice(nullptr);
    runtime.Get<engine::UiSystem>().SetRenderer(nullptr);
    runtime.Get<engine::RenderSystem>().SetDevice(nullptr);
    runtime.Get<engine::Screen>().SetSize(engine::Screen::kHeadlessWidth, engine::Screen::kHeadlessHeight);
}

bool WindowSession::Step(float seconds) {
    if (mParts->closed) {
        return false;
    }
    // The last frame goes on screen only as the next one begins, so that until then it can be read back
    // (SaveScreenshot); once swapped, the window's back buffer holds nothing certain.
    if (std::exchange(mParts->frameToShow, false)) {
        mParts->window->Swap();
    }
    engine::SceneRuntime& runtime = mGame.runtime();
    engine::Screen& screen = runtime.Get<engine::Screen>();
    engine::Input dropped;
    const engine::sdl::WindowEvents events = mParts->window->Pump(mIgnoreInput ? dropped : runtime.input);
    if (events.quit) {
        mParts->closed = true;
        return false;
    }
    if (events.resized) {
        const glm::ivec2 size = mParts->window->drawableSize();
        screen.SetSize(size.x, size.y);
    }
    if (events.paused && !mIgnoreInput) {
        runtime.SetApplicationPaused(*events.paused);
    }
    mGame.Frame(seconds);
    if (runtime.quitRequested()) {
        mParts->closed = true;
        return false;
    }
    mParts->frameToShow = true;
    return true;
}

bool WindowSession::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
    if (!mParts->gl->SaveScreenshot(file, error)) {
        return false;
    }
    const engine::Screen& screen = mGame.runtime().Get<engine::Screen>();
    engine::Log::Line("screenshot: ", file.string(), " (", screen.width(), "x", screen.height(), ", frame ",
                      mGame.runtime().time.frameCount(), ", ", mParts->gl->rendererName(), ")");
    return true;
}

int RunWindow(Game& game, const WindowRunOptions& options) {
    std::string error;
    // A screenshot needs no pacing.
    auto session = WindowSession::Open(game, !options.screenshot, options.window, error);
    if (!session) {
        std::cerr << "spritzel: " << error << "\n";
        return kWindowUnavailable;
    }
    if (const auto answerQueries = engine::CurrentPlatform().answerQueries) {
        auto report = std::make_shared<StateReport>(game.runtime());
        answerQueries([&game, report](std::string_view question) { return Answer(game, *report, question); });
    }
    // What the frames use is theirs: in the browser they run after this function has returned.
    struct Run {
        std::unique_ptr<WindowSession> session;
        FrameClock clock;
        int frame = 0;
        int status = EXIT_SUCCESS;
    };
    auto run = std::make_shared<Run>();
    run->session = std::move(session);
    engine::RunFrameLoop([run, &game, options] {
        bool more = run->session->Step(options.screenshot ? kScreenshotFrameSeconds : run->clock.Tick());
        const int frame = ++run->frame;
        std::string error;
        if (more && options.screenshot && frame >= options.frames.value_or(1)) {
            if (!run->session->SaveScreenshot(*options.screenshot, error)) {
                std::cerr << "spritzel: screenshot failed: " << error << "\n";
                run->status = EXIT_FAILURE;
            }
            more = false;
        } else if (more && !options.screenshot && options.frames && frame >= *options.frames) {
            more = false;
        } else if (more && game.runtime().applicationPaused() && !engine::FramesOutliveTheirLoop()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // minimised: no need to spin
        }
        if (!more) {
            run->session.reset();
            game.Shutdown();
        }
        return more;
    });
    return engine::FramesOutliveTheirLoop() ? kWindowStillRunning : run->status;
}
