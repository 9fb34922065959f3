// app/Game.h: the game process: preference store, runtime, scenes; the one place that wires them.
#pragma once

#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "CommandLine.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Autopilot;
struct ServiceSettings;

using PrefValues = std::map<std::string, engine::PrefStore::Value, std::less<>>;

// Something that stands at the seam between the devices and the game: the autopilot writes the input
// there, a recorder writes down what the game receives, a replay feeds it back.
class FrameTap {
public:
    virtual ~FrameTap() = default;
    // Before the game's frame, with the input as the game will read it; may set this frame's seconds.
    virtual void BeforeFrame(float& seconds) = 0;
    virtual void AfterFrame() {}
    // A scenario action that changed the game between frames, as its words: {"press", NAME},
    // {"place", TARGET, X, Y, Z}, {"pref", "int"|"string"|"delete", KEY[, VALUE]}, {"load", N}.
    virtual void Action(const std::vector<std::string>& words) { (void)words; }
};

class Game {
public:
    static constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

    // Opens the store in the data directory (or keeps progress in memory if there is none), registers
    // every scene and opens `firstScene` (an unknown index opens the main menu).
    // `startPrefs` (a replay's) replaces the store's saved values before the first scene opens, and
    // `services` (a replay's) the service settings of the data directory.
    Game(const CommandLine& options, int firstScene, const PrefValues* startPrefs = nullptr,
         const ServiceSettings* services = nullptr);
    ~Game();

    engine::SceneRuntime& runtime() { return *mRuntime; }
    engine::PrefStore& prefs() { return *mPrefs; }
    const std::optional<std::filesystem::path>& dataDir() const { return mDataDir; }

    // One frame of `realSeconds`, passed through the taps in the order they were added.
    void Frame(float realSeconds);
    void AddTap(FrameTap* tap) { mTaps.push_back(tap); }
    void RemoveTap(FrameTap* tap);
    // Tells the taps about a scenario action the game just took.
    void NoteAction(const std::vector<std::string>& words);

    // The autopilot playing this game, if one does (its tap is added as well).
    void SetAutopilot(Autopilot* autopilot) { mAutopilot = autopilot; }
    const Autopilot* autopilot() const { return mAutopilot; }

    uint64_t seed() const { return mSeed; }
    int firstScene() const { return mFirstScene; }
    // The saved values as they were before the first scene opened.
    const PrefValues& startPrefs() const { return mStartPrefs; }
    // Normal exit: saves what the store has not flushed yet.
    void Shutdown();

private:
    std::optional<std::filesystem::path> mDataDir;
    std::unique_ptr<engine::PrefStore> mPrefs;
    std::unique_ptr<engine::SceneRuntime> mRuntime;
    bool mShutDown = false;
    uint64_t mSeed = 0;
    int mFirstScene = 0;
    PrefValues mStartPrefs;
    std::vector<FrameTap*> mTaps;
    Autopilot* mAutopilot = nullptr;
};
