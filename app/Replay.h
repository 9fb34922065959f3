// app/Replay.h: --record writes what the game receives; --replay plays it back and proves the states match.
//
// The recorder stands at the seam between the devices (or the scenario driver, or the autopilot) and the
// game: before each frame it writes what engine::Input holds for it, the frame's time, the screen's size
// and the pause, and the scenario actions taken since the last frame; after each frame it keeps 16 bits of
// the state's hash, and once per second of game frames it writes a full check (see app/Recording.h).
//
// The replay builds the game from the recorded seed, scene and saved progress (in memory: the player's own
// folder is never touched), feeds each frame exactly what was recorded, prints the state's hash at every
// check as one JSON line {"frame": F, "hash": "..."}, and stops at the first check that differs with
// {"error": "...", "frame": F, "field": "..."}: F is the first frame whose state differs, the field the part
// of the state that differs first.
#pragma once

#include "Game.h"
#include "Recording.h"

#include <fstream>
#include <memory>
#include <ostream>

class WindowSession;

class Recorder final : public FrameTap {
public:
    // Null with `error` when the file cannot be written.
    static std::unique_ptr<Recorder> Open(Game& game, const std::filesystem::path& file, std::string& error);
    ~Recorder() override;

    void BeforeFrame(float& seconds) override;
    void AfterFrame() override;
    void Action(const std::vector<std::string>& words) override;
    // Writes the end line and closes the file (the destructor does it too).
    void Finish();

private:
    Recorder(Game& game, std::ofstream file);
    void Write(recording::Event event);

    Game& mGame;
    std::ofstream mFile;
    int64_t mFrames = 0;
    double mSeconds = 0.0;
    double mNextCheck = 1.0;
    std::vector<uint16_t> mFrameBits;
    // What the game had last frame, so that only changes are written.
    std::optional<float> mDt;
    std::optional<recording::ScreenSize> mSize;
    bool mPaused = false;
    std::optional<glm::vec2> mStick;
    glm::vec2 mPad{0.0f};
    std::optional<glm::vec2> mHover;
    bool mFinished = false;
    bool mWriteFailed = false;
};

// Exit statuses of a replay.
inline constexpr int kReplayDiffers = 1;
inline constexpr int kReplayBadFile = 2;

// Plays `recording` in a new game (headless, or in `window` mode when asked and possible) and writes the
// hashes to `out`; returns the process status.
int RunReplay(const std::filesystem::path& file, bool inWindow, std::optional<WindowSize> windowSize,
              std::ostream& out);
