// app/Game.cpp: setting the game process up and down.
#include "Game.h"

#include "engine/log.h"

#include "app/InstallServices.h"
#include "content/Scenes.h"
#include "content/ServicesDemo.h"

#include <chrono>

namespace {
// Builds the game in a fixed order: preferences first, then the runtime, services, scenes and the
// opening scene, and tears it down in reverse. The store is shared through the process-wide
// PlayerPrefs pointer, so it has to be set before game code runs. A frame passes through the taps,
// then the runtime, then the taps again. The clock supplies a seed when the options give none.
uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
} // namespace

Game::Game(const CommandLine& options, int firstScene, const PrefValues* startPrefs,
           const ServiceSettings* services) {
    // A replay plays from the recorded progress and keeps nothing: the player's own folder is not touched.
    mDataDir = startPrefs ? std::nullopt : engine::ResolveDataDirectory(options.dataDir);
    mPrefs =
        mDataDir ? engine::PrefStore::Open(*mDataDir / "spritzel.db") : std::make_unique<engine::PrefStore>();
    engine::PlayerPrefs::Use(mPrefs.get());
    if (startPrefs) {
        mPrefs->DeleteAll();
        for (const auto& [key, value] : *startPrefs) {
            if (const auto* number = std::get_if<int32_t>(&value)) {
                mPrefs->SetInt(key, *number);
            } else {
                mPrefs->SetString(key, std::get<std::string>(value));
            }
        }
    }
    // Taken after a replay's values are in and before any scene can write, so a recording can
    // start from it.
    mStartPrefs = mPrefs->values();

    const uint64_t seed = options.seed.value_or(ClockSeed());
    mSeed = seed;
    if (!options.seed) {
        engine::Log::Line("seed ", seed, " (pass --seed ", seed, " to replay this run)");
    }
    mRuntime = std::make_unique<engine::SceneRuntime>(seed);
    InstallServices(*mRuntime, mDataDir, mPrefs->path(), content::MakeServiceScreens(), services);
    content::RegisterScenes(*mRuntime);
    mRuntime->SetFallbackScene(content::kMainMenuScene);
    // Keeps the scene that really opens; the runtime gets the raw index and falls back itself.
    mFirstScene = mRuntime->HasScene(firstScene) ? firstScene : content::kMainMenuScene;
    mRuntime->OpenFirstScene(firstScene);
}

void Game::Frame(float realSeconds) {
    // Seconds are passed by reference, so a later tap and the runtime see what an earlier one set.
    for (FrameTap* tap : mTaps) {
        tap->BeforeFrame(realSeconds);
    }
    mRuntime->Frame(realSeconds);
    for (FrameTap* tap : mTaps) {
        tap->AfterFrame();
    }
}

void Game::RemoveTap(FrameTap* tap) {
    std::erase(mTaps, tap);
}

void Game::NoteAction(const std::vector<std::string>& words) {
    for (FrameTap* tap : mTaps) {
        tap->Action(words);
    }
}

Game::~Game() {
    Shutdown();
    // The runtime goes while PlayerPrefs still points at the store.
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
