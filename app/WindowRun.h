// app/WindowRun.h: the game in a window: SDL window, GL device and UI backend around the game's frames.
//
// RunWindow is the player's run (real frame time, until the window closes) and the screenshot run. In the
// browser it hands its frames to the page and returns before them (kWindowStillRunning).
// WindowSession is the same window driven frame by frame from outside: the scenario driver uses it to play
// a script in a real window at a fixed 1/60 s per frame and to save screenshots on the way.
#pragma once

#include "Game.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct WindowRunOptions {
    // Save frame `frames` as this PNG and end (frames then run at a fixed 1/60 s, so a picture repeats).
    std::optional<std::filesystem::path> screenshot;
    // Stop after this many frames (a screenshot needs it; a normal run without it goes on until closed).
    std::optional<int> frames;
    std::optional<WindowSize> window; // else the default portrait window
};

inline constexpr int kWindowUnavailable = -1;
// The browser: the page goes on calling the frames after RunWindow returns (engine/frame_loop.h), so
// `game` must outlive the call; the run ends when the page does.
inline constexpr int kWindowStillRunning = -2;
int RunWindow(Game& game, const WindowRunOptions& options);

class WindowSession {
public:
    // Null (with `error` set) when no window or renderer can be opened.
    static std::unique_ptr<WindowSession> Open(Game& game, bool vsync, std::optional<WindowSize> size,
                                               std::string& error);
    ~WindowSession();
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // One frame: the last frame's picture onto the screen, the window's events, the game's frame of
    // `seconds` drawn. False once the window was closed or the game asked to quit.
    bool Step(float seconds);
    // From now on the devices' input is read and dropped (only closing the window counts): a replay feeds
    // the game its recorded input instead.
    void IgnoreDeviceInput() { mIgnoreInput = true; }
    // Saves the last frame drawn (it is still in the window's back buffer); false (with `error`) if it
    // cannot.
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error);

private:
    struct Parts;
    explicit WindowSession(Game& game, std::unique_ptr<Parts> parts);
    Game& mGame;
    std::unique_ptr<Parts> mParts;
    bool mIgnoreInput = false;
};
