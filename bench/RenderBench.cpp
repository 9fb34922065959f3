// bench/RenderBench.cpp: frame time and draw calls of the demo scene (a thousand instanced water drops,
// lit shapes, particles, shadows and the UI). The drawn benchmark opens a hidden window, so it needs a
// display: run it as `xvfb-run -a build/bench/RenderBench` where there is none.
#include "engine/gl/gl_device.h"
#include "engine/imgui/imgui_ui_renderer.h"
#include "engine/render.h"
#include "engine/sdl/sdl_window.h"
#include "engine/ui.h"

#include "AllocationCounter.h"
#include "content/DemoScene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<engine::SceneRuntime> DemoRuntime() {
    auto runtime = std::make_unique<engine::SceneRuntime>(1);
    runtime->RegisterScene(content::kDemoScene, "Demo", content::BuildDemoScene);
    runtime->OpenFirstScene(content::kDemoScene);
    return runtime;
}

void ReportStats(benchmark::State& state, const engine::RenderStats& stats) {
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["ui_draw_calls"] = stats.uiDrawCalls;
    state.counters["batches"] = stats.batches;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
}

// Whole frames as the window run draws them (game update, 3D with shadows, UI), at the default portrait
// window size, waiting for the GPU (Mesa's llvmpipe where there is no GPU) each frame.
void BM_DemoFrameDrawn(benchmark::State& state) {
    std::string error;
    engine::sdl::WindowSettings settings;
    settings.hidden = true;
    settings.vsync = false;
    const auto window = engine::sdl::Window::Open(settings, error);
    if (!window) {
        state.SkipWithError(("needs a display (run under xvfb-run -a): " + error).c_str());
        return;
    }
    auto runtime = DemoRuntime();
    auto device = engine::gl::GlDevice::Create(error);
    auto ui = engine::imgui::ImGuiUiRenderer::Create(window->nativeWindow(), window->glContext(),
                                                     engine::imgui::FontFiles::Default(), error);
    if (!device || !ui) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::gl::GlDevice& gl = *device;
    auto& render = runtime->Get<engine::RenderSystem>();
    render.SetDevice(std::move(device));
    runtime->Get<engine::UiSystem>().SetRenderer(std::move(ui));
    const glm::ivec2 size = window->drawableSize();
    runtime->Get<engine::Screen>().SetSize(size.x, size.y);
    for (int i = 0; i < 10; ++i) { // warm up: GPU buffers, font atlas, shader compiles
        runtime->Frame(kFrame);
    }
    for (auto _ : state) {
        window->Pump(runtime->input);
        runtime->Frame(kFrame);
        gl.Finish();
    }
    ReportStats(state, render.stats());
    state.SetLabel(gl.rendererName() + ", " + std::to_string(size.x) + "x" + std::to_string(size.y));
    runtime->Get<engine::UiSystem>().SetRenderer(nullptr);
    render.SetDevice(nullptr);
}
BENCHMARK(BM_DemoFrameDrawn)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frames headless: what the game, the layout and the animators cost without drawing.
void BM_DemoFrameHeadless(benchmark::State& state) {
    auto runtime = DemoRuntime();
    for (int i = 0; i < 10; ++i) {
        runtime->Frame(kFrame);
    }
    const uint64_t before = bench::AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        runtime->Frame(kFrame);
        ++frames;
    }
    state.counters["allocations_per_frame"] = static_cast<double>(bench::AllocationCount() - before) /
                                              static_cast<double>(std::max<int64_t>(frames, 1));
}
BENCHMARK(BM_DemoFrameHeadless)->Unit(benchmark::kMicrosecond);

// Planning one frame (gathering and batching every renderer and particle): the CPU side of drawing.
void BM_PlanDemoFrame(benchmark::State& state) {
    auto runtime = DemoRuntime();
    runtime->Frame(kFrame);
    const auto& render = runtime->Get<engine::RenderSystem>();
    engine::RenderFrame frame;
    render.BuildFrame(frame);
    const uint64_t before = bench::AllocationCount();
    int64_t plans = 0;
    for (auto _ : state) {
        render.BuildFrame(frame);
        benchmark::DoNotOptimize(frame.instances.data());
        ++plans;
    }
    size_t batches = 0;
    for (const engine::CameraPass& pass : frame.passes) {
        batches += pass.batchCount;
    }
    state.counters["batches"] = static_cast<double>(batches);
    state.counters["instances"] = static_cast<double>(frame.instances.size());
    state.counters["allocations_per_plan"] = static_cast<double>(bench::AllocationCount() - before) /
                                             static_cast<double>(std::max<int64_t>(plans, 1));
}
BENCHMARK(BM_PlanDemoFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
