// bench/MatchRenderBench.cpp: what a full-lobby match costs to show, frame by frame, in a real window: a
// nine-bot arena (--level=N, default 61) played by the program's own path (Game, WindowSession, the
// scenario driver), its match started from the pre-match panel and played by the autopilot, the water
// flying and the in-match UI up.
//
// Each measured frame is one WindowSession::Step (the last frame's swap, input, game, 3D, UI) followed by
// glFinish, so that the GPU's work (Mesa's llvmpipe threads where there is no GPU) is inside the frame.
// Reported:
//   - Time: wall clock per frame; CPU: the whole process's CPU per frame (every llvmpipe thread included,
//     which the main thread's CPU alone hides);
//   - main_thread_ms: the CPU of the thread that runs the game and feeds the driver (where llvmpipe also
//     shades vertices and bins triangles): the part of a frame no other core can take over;
//   - draw_calls (3D and UI together), ui_draw_calls, batches, instances, triangles of the last frame;
//   - drops: water drops in flight at the end; allocations_per_frame: operator new calls per frame anywhere
//     in the process and Bullet's own allocations (the game's own code; the GL driver's and the UI
//     library's malloc are not counted, nor the autopilot's reading of the match);
//     allocating_frames: how many of the measured frames allocated at all (the match's events: a
//     knock-out, a pickup, the player's fall), which tells them from the steady frames between;
//   - BM_MatchFrameHeadless: the same match without drawing, for what the game itself costs.
//
// SPRITZEL_ALLOC_TRACE=1 prints the stack of every allocation in the measured frames, then the frame's
// number (see AllocationCounter.h). The window opens at 540x960 (--window=WxH for another size). It needs a
// display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/MatchRenderBench
// llvmpipe's threads (LP_NUM_THREADS) and GALLIUM_* settings are the environment's; the label says what
// the driver is and the bench prints LP_NUM_THREADS as it found it.
#include "engine/gl/gl_device.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/scene.h"

#include "AllocationCounter.h"
#include "BenchTempDir.h"
#include "app/Autopilot.h"
#include "app/Game.h"
#include "app/ScenarioDriver.h"
#include "app/WindowRun.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDefaultLevel = 61;
// Long enough for the countdown to end and every fighter's water to be in the air.
constexpr float kWarmUpSeconds = 6.0f;
// Ten seconds of play: short enough that the lobby is still full at the end.
constexpr int kMeasuredFrames = 600;

int gLevel = kDefaultLevel;
WindowSize gWindow{540, 960};

// The match as a player starts it: the arena, its pre-match panel's Play, the countdown; from then on the
// autopilot plays it, well enough that the player is still in a full fight when the measuring ends (a
// player who falls early leaves a second-chance panel over a still arena, which draws cheaply).
std::string StartScript(int level) {
    std::ostringstream script;
    script << "frames 1\nload " << level << "\nframes 2\npress preMatchPlayButton\nwait " << kWarmUpSeconds
           << "\n";
    return script.str();
}

// The autopilot stands in for the player's thumb: what it allocates reading the match is the tool's own.
class UncountedTap final : public FrameTap {
public:
    explicit UncountedTap(FrameTap& tap)
        : mTap(tap) {}
    void BeforeFrame(float& seconds) override {
        const bench::UncountedScope uncounted;
        mTap.BeforeFrame(seconds);
    }
    void AfterFrame() override {
        const bench::UncountedScope uncounted;
        mTap.AfterFrame();
    }
    void Action(const std::vector<std::string>& words) override {
        const bench::UncountedScope uncounted;
        mTap.Action(words);
    }

private:
    FrameTap& mTap;
};

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Water drops are made from the arena's "PlayerWater" and "BotWaterN" templates, and named after them.
int CountDrops(const engine::Scene& scene) {
    int drops = 0;
    scene.ForEachObject([&drops](const engine::GameObject& object) {
        const std::string& name = object.name;
        if (object.activeInHierarchy() && (name.starts_with("PlayerWater") || name.starts_with("BotWater"))) {
            ++drops;
        }
    });
    return drops;
}

void MatchFrames(benchmark::State& state, bool drawn) {
    const bench::TempDir dir("MatchRenderBench");
    CommandLine options;
    options.headless = !drawn;
    options.dataDir = dir.path() / "data";
    options.seed = 1;
    Game game(options, 0);
    Autopilot autopilot(game, *AutopilotSkill::Parse("hard"));
    UncountedTap pilot(autopilot);
    game.AddTap(&pilot);
    std::unique_ptr<WindowSession> session;
    if (drawn) {
        std::string error;
        session = WindowSession::Open(game, false, gWindow, error);
        if (!session) {
            state.SkipWithError(("needs a display (run under xvfb-run -a): " + error).c_str());
            return;
        }
    }
    engine::SceneRuntime& runtime = game.runtime();
    if (!runtime.HasScene(gLevel)) {
        state.SkipWithError(("no arena " + std::to_string(gLevel)).c_str());
        return;
    }
    std::ostringstream driverOut;
    ScenarioDriver driver(game, driverOut, session.get());
    std::istringstream script(StartScript(gLevel));
    if (driver.Run(script) != 0) {
        state.SkipWithError(("the match did not start: " + driverOut.str()).c_str());
        return;
    }
    auto* gl = dynamic_cast<engine::gl::GlDevice*>(runtime.Get<engine::RenderSystem>().device());

    const uint64_t allocationsBefore = bench::AllocationCount();
    const double mainThreadBefore = ThreadCpuSeconds();
    int64_t frames = 0;
    int64_t allocatingFrames = 0;
    const bool tracing = bench::TracingAllocations();
    for (auto _ : state) {
        const uint64_t frameStart = bench::AllocationCount();
        {
            const bench::TracedScope traced;
            if (session) {
                if (!session->Step(kFrame)) {
                    state.SkipWithError("the window closed");
                    break;
                }
                gl->Finish();
            } else {
                game.Frame(kFrame);
            }
        }
        const uint64_t frameAllocations = bench::AllocationCount() - frameStart;
        if (tracing && frameAllocations > 0) {
            std::fprintf(stderr, "frame %lld: %llu allocations (stacks above)\n",
                         static_cast<long long>(frames), static_cast<unsigned long long>(frameAllocations));
        }
        ++frames;
        allocatingFrames += frameAllocations > 0 ? 1 : 0;
    }
    const uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    state.counters["main_thread_ms"] =
        (ThreadCpuSeconds() - mainThreadBefore) * 1000.0 / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    state.counters["drops"] = CountDrops(runtime.scene);
    state.counters["objects"] = static_cast<double>(runtime.scene.ObjectCount());
    if (runtime.activeSceneIndex() != gLevel) {
        state.SkipWithError("the arena was left while measuring");
    }
    if (gl) {
        const engine::RenderStats& stats = runtime.Get<engine::RenderSystem>().stats();
        state.counters["draw_calls"] = stats.drawCalls;
        state.counters["ui_draw_calls"] = stats.uiDrawCalls;
        state.counters["batches"] = stats.batches;
        state.counters["instances"] = stats.instances;
        state.counters["triangles"] = stats.triangles;
        state.SetLabel(gl->rendererName() + ", " + std::to_string(gWindow.width) + "x" +
                       std::to_string(gWindow.height) + ", level " + std::to_string(gLevel));
    }
    session.reset();
    game.Shutdown();
}

bool ParseOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--level=")) {
            gLevel = std::atoi(arg.c_str() + 8);
            if (gLevel <= 0) {
                std::fprintf(stderr, "MatchRenderBench: --level needs an arena number\n");
                return false;
            }
        } else if (arg.starts_with("--window=")) {
            int width = 0;
            int height = 0;
            if (std::sscanf(arg.c_str() + 9, "%dx%d", &width, &height) != 2 || width < WindowSize::kMin ||
                height < WindowSize::kMin || width > WindowSize::kMax || height > WindowSize::kMax) {
                std::fprintf(stderr, "MatchRenderBench: --window needs WxH, like 540x960\n");
                return false;
            }
            gWindow = {width, height};
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bench::CountBulletAllocations();
    engine::Log::SetEchoToStderr(false);
    if (!ParseOptions(argc, argv)) {
        return EXIT_FAILURE;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return EXIT_FAILURE;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("LP_NUM_THREADS=%s, %ld processors online\n",
                threads ? threads : "(unset: llvmpipe's default)", sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);
    benchmark::RegisterBenchmark("BM_MatchFrameDrawn",
                                 [](benchmark::State& state) { MatchFrames(state, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(kMeasuredFrames);
    benchmark::RegisterBenchmark("BM_MatchFrameHeadless",
                                 [](benchmark::State& state) { MatchFrames(state, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(kMeasuredFrames);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
