// content/Assets.cpp: finding and loading shared data.
#include "content/Assets.h"

#include "engine/log.h"

#include "bots/Flags.h"
#include "bots/Name_Gender_Flag.h"
#include "content/CharacterArt.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace content {

// Finds the data directory and builds the shared tables on first use, in function-local statics
// that last until exit. The directory is worked out anew on each call, but the identity table
// reads it once and keeps even a failed result, so SPRITZEL_ASSETS_DIR must be set before
// Identities() is first called.
std::filesystem::path AssetsDir() {
    if (const char* env = std::getenv("SPRITZEL_ASSETS_DIR"); env && *env) {
        return env;
    }
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = program.parent_path() / "assets";
        // An "assets" directory without "arenas" in it is passed over for the built-in default.
        if (std::filesystem::is_directory(beside / "arenas", error)) {
            return beside;
        }
    }
    return SPRITZEL_DEFAULT_ASSETS_DIR;
}

const Name_Gender_Flag* Identities() {
    static const std::optional<Name_Gender_Flag> table = [] {
        Name_Gender_Flag::LoadResult load = Name_Gender_Flag::Load(AssetsDir() / "identities.json");
        for (const std::string& error : load.errors) {
            engine::Log::Write(error);
        }
        return load.table;
    }();
    return table ? &*table : nullptr;
}

const Flags& FlagPictures() {
    static const Flags flags(FlagSprites());
    return flags;
}

} // namespace content
