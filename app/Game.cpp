// app/Game.cpp: setting the game process up and down.
#include "Game.h"

#include "engine/log.h"

#include "app/InstallServices.h"
#include "content/Scenes.h"
#include "content/ServicesDemo.h"

#include <chrono>

namespace {
uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
} // namespace

Game::Game(const CommandLine& options, int firstScene) {
    mDataDir = engine::ResolveDataDirectory(options.dataDir);
    mPrefs =
        mDataDir ? engine::PrefStore::Open(*mDataDir / "spritzel.db") : std::make_unique<engine::PrefStore>();
    engine::PlayerPrefs::Use(mPrefs.get());

    const uint64_t seed = options.seed.value_or(ClockSeed());
    if (!options.seed) {
        engine::Log::Line("seed ", seed, " (pass --seed ", seed, " to replay this run)");
    }
    mRuntime = std::make_unique<engine::SceneRuntime>(seed);
    InstallServices(*mRuntime, mDataDir, mPrefs->path(), content::MakeServiceScreens());
    content::RegisterScenes(*mRuntime);
    mRuntime->SetFallbackScene(content::kMainMenuScene);
    mRuntime->OpenFirstScene(firstScene);
}

Game::~Game() {
    Shutdown();
    mRuntime.reset();
    engine::PlayerPrefs::Use(nullptr);
}

void Game::Shutdown() {
    if (mShutDown) {
        return;
    }
    mShutDown = true;
    mPrefs->Save();
}
