// app/CommandLine.h: the options of the spritzel program, parsed from argv with clear errors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A window's size in points.
struct WindowSize {
    static constexpr int kMin = 240;
    static constexpr int kMax = 8192;
    int width = 540;
    int height = 960;
};

struct CommandLine {
    bool headless = false;
    bool help = false;
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> script; // a file, or "-" for stdin
    std::optional<std::filesystem::path> screenshot;
    std::optional<int> frames;
    std::optional<int> scene; // first scene to open (default: the main menu)
    std::optional<WindowSize> window;
    std::optional<std::filesystem::path> record; // write what the game receives to this file
    std::optional<std::filesystem::path> replay; // play a recording back and check its states
    std::optional<std::string> autopilot;        // a skill: easy, medium, hard or 0..1
};

// Parses argv; on failure returns nullopt and fills `error` with a message for the user.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;
