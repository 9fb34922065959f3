// fuzz/scenario_fuzz.cpp: the scenario driver, line by line, over the real game: each input is a script run
// by ScenarioDriver against a fresh Game (fixed seed, an empty data folder in the scratch dir), so a line
// reaches whatever the game does with it: prefs the menu reads back, scene loads, button presses in every
// screen, teleports. A script plays at most kFrameBudget frames in all: past that the runtime is asked to
// quit, which ends every wait (as a closed window would) while the remaining lines still run.
#include "engine/json_file.h"
#include "engine/log.h"

#include "app/Game.h"
#include "app/ScenarioDriver.h"
#include "content/Scenes.h"
#include "support.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace {

constexpr int kFrameBudget = 720; // 12 s of play: a countdown, a knock-out and its freeze, a medal
constexpr uint64_t kSeed = 5;

class FrameBudget final : public engine::FrameHooks {
public:
    explicit FrameBudget(engine::SceneRuntime& runtime)
        : mRuntime(runtime) {}
    void BeginFrame() override {
        if (++mFrames >= kFrameBudget) {
            mRuntime.RequestQuit();
        }
    }

private:
    engine::SceneRuntime& mRuntime;
    int mFrames = 0;
};

// What the driver prints is read by tests and tools as JSON lines: every line must parse, and a run ends
// with the error line exactly when it reports a bad line.
void CheckOutput(const std::string& out, int status) {
    std::istringstream lines(out);
    std::string line;
    nlohmann::json last;
    while (std::getline(lines, line)) {
        const engine::JsonDocument document = engine::ParseJson(line);
        FUZZ_REQUIRE(document.error.empty() && document.root.is_object(),
                     "the driver printed a line that is not a JSON object: " + line.substr(0, 200));
        last = document.root;
    }
    const bool reported = last.is_object() && last.contains("error");
    FUZZ_REQUIRE(reported == (status == ScenarioDriver::kBadLineStatus),
                 "status " + std::to_string(status) + (reported ? " after an error line" : " without one"));
    if (reported) {
        FUZZ_REQUIRE(last["error"].is_string() && !last["error"].get<std::string>().empty() &&
                         last["line"].is_number_integer() && last["line"].get<int64_t>() >= 1,
                     "an error line without its message and line number: " + last.dump());
        FUZZ_REQUIRE(engine::IsValidUtf8(last["error"].get<std::string>()),
                     "an error message that is not UTF-8");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dataDir = fuzz::FreshFolder("data");
    CommandLine options;
    options.headless = true;
    options.seed = kSeed;
    options.dataDir = dataDir;
    {
        Game game(options, content::kMainMenuScene);
        FrameBudget budget(game.runtime());
        game.runtime().AddHooks(budget);
        std::ostringstream out;
        std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
        const int status = ScenarioDriver(game, out).Run(script);
        FUZZ_REQUIRE(status == 0 || status == ScenarioDriver::kBadLineStatus,
                     "the driver ended with status " + std::to_string(status));
        CheckOutput(out.str(), status);
        game.runtime().RemoveHooks(budget);
        game.Shutdown();
    }
    return 0;
}
