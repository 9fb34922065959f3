// app/WindowRun.h: the window run: the game in an SDL2 window drawn with OpenGL, until the window closes.
#pragma once

#include "Game.h"

#include <filesystem>
#include <optional>

struct WindowRunOptions {
    // Save frame `frames` as this PNG and end (frames then run at a fixed 1/60 s, so a picture repeats).
    std::optional<std::filesystem::path> screenshot;
    // Stop after this many frames (a screenshot needs it; a normal run without it goes on until closed).
    std::optional<int> frames;
};

// The process status of the run, or kWindowUnavailable (with the reason on stderr) when no window or GL
// context could be had, so that the caller can fall back to a headless run.
inline constexpr int kWindowUnavailable = -1;
int RunWindow(Game& game, const WindowRunOptions& options);
