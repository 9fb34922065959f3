// app/CommandLine.h: the options of the spritzel program, parsed from argv with clear errors.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    bool help = false;
    std::optional<uint64_t> seed;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> script; // a file, or "-" for stdin
    std::optional<std::filesystem::path> screenshot;
    std::optional<int> frames;
    std::optional<int> scene; // first scene to open (default: the main menu)
};

// Parses argv; on failure returns nullopt and fills `error` with a message for the user.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;
