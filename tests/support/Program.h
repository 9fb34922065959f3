// tests/support/Program.h: runs the real spritzel binary with a scenario script, for end-to-end tests.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
    // stdout's lines parsed as JSON (state lines and error reports).
    std::vector<nlohmann::json> Lines() const;
};

// Runs `spritzel --headless --script <file> <args>` with `script` written to a temporary file; `env` entries
// ("NAME=value") are set for the program only.
ProgramRun RunScript(const std::string& script, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {});
// Runs `spritzel <args>` (no script).
ProgramRun RunProgram(const std::vector<std::string>& args);

} // namespace test
