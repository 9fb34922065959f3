// app/Game.h: the game process: preference store, runtime, scenes; the one place that wires them.
#pragma once

#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "CommandLine.h"

#include <filesystem>
#include <memory>
#include <optional>

class Game {
public:
    static constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

    // Opens the store in the data directory (or keeps progress in memory if there is none), registers
    // every scene and opens `firstScene` (an unknown index opens the main menu).
    Game(const CommandLine& options, int firstScene);
    ~Game();

    engine::SceneRuntime& runtime() { return *mRuntime; }
    engine::PrefStore& prefs() { return *mPrefs; }
    const std::optional<std::filesystem::path>& dataDir() const { return mDataDir; }

    void Frame(float realSeconds) { mRuntime->Frame(realSeconds); }
    // Normal exit: saves what the store has not flushed yet.
    void Shutdown();

private:
    std::optional<std::filesystem::path> mDataDir;
    std::unique_ptr<engine::PrefStore> mPrefs;
    std::unique_ptr<engine::SceneRuntime> mRuntime;
    bool mShutDown = false;
};
