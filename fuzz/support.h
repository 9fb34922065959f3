// fuzz/support.h: what the fuzz targets share: a scratch folder of their own, checks that stop the run
// with a message, and the checks every arena load must pass.
#pragma once

#include "content/ArenaData.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A folder under the system temp dir (TMPDIR), made on first use and removed at exit: the only place a
// target writes to.
const std::filesystem::path& ScratchDir();
// Empties a folder of the scratch dir (made if missing) and returns it.
std::filesystem::path FreshFolder(std::string_view name);
void WriteFile(const std::filesystem::path& file, std::string_view text);

// Stops the run as a crash: libFuzzer keeps the input that got here.
[[noreturn]] void Fail(const std::string& message);
// A check whose message is built only when it fails: most messages quote the input, and building them for
// every passing check would cost more than the check (and could read what the check rules out).
#define FUZZ_REQUIRE(condition, message)                                                                     \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ::fuzz::Fail(message);                                                                           \
        }                                                                                                    \
    } while (false)

// The messages a loader returns are written to the log and shown to whoever fixes the file: each one says
// something and starts with `prefix`. Each is valid UTF-8 too (the game quotes values through JsonExcerpt,
// which replaces what is not), except the JSON reader's own "(file): not valid JSON: ..." that may quote
// the bytes it stopped at.
void CheckMessages(const std::vector<std::string>& messages, std::string_view prefix, std::string_view what);

// A loaded arena either has no errors and data the scene builder can rely on (what ArenaData.h promises),
// or no data and errors that name it; an accepted arena also writes out to a text that reads back to the
// same arena.
void CheckArenaLoad(const content::ArenaLoad& load, int level);

// The number an arena file is loaded as: its own "level" when that is a plausible file number, else 1, so
// that a valid arena from assets/arenas stays valid as a seed.
int ArenaLevelOf(std::string_view text);

// The source tree's data, read only.
std::filesystem::path SourceAssetsDir();

} // namespace fuzz
