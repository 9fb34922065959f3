// app/main.cpp: the spritzel program: a window run, a headless run, or the scenario driver.
#include "engine/log.h"
#include "engine/platform.h"

#include "Autopilot.h"
#include "CommandLine.h"
#include "Game.h"
#include "Replay.h"
#include "ScenarioDriver.h"
#include "StateReport.h"
#include "StopSignals.h"
#include "WindowRun.h"
#include "content/Scenes.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

constexpr int kDefaultHeadlessFrames = 600;
constexpr int kDefaultScreenshotFrames = 30;

// A variable that is set but empty counts as unset: DISPLAY="" without WAYLAND_DISPLAY gives
// false.
bool HasDisplay() {
    if (engine::CurrentPlatform().screenAlways) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Both kinds of script run end here: `window` is the session to play in, or null for a headless
// script. A script file that cannot be opened gives the driver's bad-line status.
int RunScript(Game& game, const std::string& script, WindowSession* window) {
    ScenarioDriver driver(game, std::cout, window);
    if (script == "-") {
        return driver.Run(std::cin);
    }
    std::ifstream file(script);
    if (!file) {
        std::cerr << "spritzel: cannot open script " << script << "\n";
        return ScenarioDriver::kBadLineStatus;
    }
    return driver.Run(file);
}

// Runs the opening scene for a number of frames and prints the final state: a smoke test of the whole
// program where there is no display.
int RunHeadless(Game& game, int frames) {
    StateReport report(game.runtime());
    // The stop conditions are tested between frames, so a signal that lands during a frame lets
    // that frame finish. With `frames` at 0 the report shows the game as it was built.
    for (int i = 0; i < frames && !game.runtime().quitRequested() && StopSignal() == 0; ++i) {
        game.Frame(Game::kHeadlessFrameSeconds);
    }
    std::cout << JsonLine(report.Take()) << std::endl;
    return EXIT_SUCCESS;
}

// Everything a run uses. In the browser the window's frames go on after main returns (RunWindow gives
// kWindowStillRunning), so it lives beside main rather than on its stack, for as long as the page runs.
struct Program {
    // Members are destroyed in reverse order, so the recorder and the autopilot, both made from
    // the game, go before it.
    std::unique_ptr<Game> game;
    std::unique_ptr<Autopilot> autopilot;
    std::unique_ptr<Recorder> recorder;
};

std::unique_ptr<Program>& CurrentProgram() {
    static std::unique_ptr<Program> program;
    return program;
}

// The first matching mode wins: script in a window, headless script, screenshot, window, then
// headless, which is also the fallback when a plain run gets no window.
int Run(const CommandLine& options, Program& program) {
    std::string error;
    program.game = std::make_unique<Game>(options, options.scene.value_or(content::kMainMenuScene));
    Game& game = *program.game;
    // The autopilot's tap comes first, so that a recording holds the input it gave.
    if (options.autopilot) {
        program.autopilot = std::make_unique<Autopilot>(game, *AutopilotSkill::Parse(*options.autopilot));
        // The game is handed plain pointers here; `program` owns the objects and keeps them alive
        // for the whole run.
        game.AddTap(program.autopilot.get());
        game.SetAutopilot(program.autopilot.get());
    }
    if (options.record) {
        program.recorder = Recorder::Open(game, *options.record, error);
        if (!program.recorder) {
            std::cerr << "spritzel: " << error << "\n";
            return EXIT_FAILURE;
        }
        game.AddTap(program.recorder.get());
    }
    if (options.script && !options.headless) {
        // Without a display nothing is tried and `error` stays empty, which is why the message
        // below adds its reason only when there is one.
        auto window = HasDisplay() ? WindowSession::Open(game, false, options.window, error) : nullptr;
        if (!window) {
            std::cerr << "spritzel: a script without --headless plays in a window, and none could be opened"
                      << (error.empty() ? std::string() : ": " + error) << "\n";
            return EXIT_FAILURE;
        }
        const int status = RunScript(game, *options.script, window.get());
        // Closing the session takes its devices out of the game's runtime, so it must happen while
        // the game still exists.
        window.reset();
        return status;
    }
    if (options.script) {
        CatchStopSignals();
        const int status = RunScript(game, *options.script, nullptr);
        // The shell's convention for a run ended by a signal: SIGINT (2) gives 130, SIGTERM (15)
        // gives 143. It replaces the script's own status.
        return StopSignal() != 0 ? 128 + StopSignal() : status;
    }
    if (options.screenshot) {
        if (!HasDisplay()) {
            std::cerr
                << "spritzel: --screenshot needs a display (run it under xvfb-run where there is none)\n";
            return EXIT_FAILURE;
        }
        const int status = RunWindow(game, WindowRunOptions{options.screenshot,
                                                            options.frames.value_or(kDefaultScreenshotFrames),
                                                            options.window});
        // Only the -1 for a missing window is turned into a failure; kWindowStillRunning has to
        // reach main unchanged.
        return status == kWindowUnavailable ? EXIT_FAILURE : status;
    }
    if (!options.headless) {
        if (HasDisplay()) {
            const int status =
                RunWindow(game, WindowRunOptions{std::nullopt, options.frames, options.window});
            // A failed opening comes before the first frame and before any device is given to the
            // game, so the same game can go on headless below.
            if (status != kWindowUnavailable) {
                return status;
            }
            engine::Log::Write("no window could be opened: running headless");
        } else {
            engine::Log::Write("no display: running the main menu headless");
        }
    }
    CatchStopSignals();
    const int status = RunHeadless(game, options.frames.value_or(kDefaultHeadlessFrames));
    return StopSignal() != 0 ? 128 + StopSignal() : status;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "spritzel: " << error << "\n\n" << kUsage;
        return EXIT_FAILURE;
    }
    if (options->help) {
        std::cout << kUsage;
        return EXIT_SUCCESS;
    }
    // A replay is handed no Game, so it branches off before a Program is made.
    if (options->replay) {
        return RunReplay(*options->replay, !options->headless, options->window, std::cout);
    }
    std::unique_ptr<Program>& program = CurrentProgram();
    program = std::make_unique<Program>();
    const int status = Run(*options, *program);
    // The page's later frames hold a reference to the game, so the program must not be reset here.
    // The -2 is an internal mark, not an exit status, hence the plain success.
    if (status == kWindowStillRunning) {
        return EXIT_SUCCESS;
    }
    // Destroys the game now, inside main, rather than during the teardown of statics at exit.
    program.reset();
    return status;
}
