// tests/support/SmallArena.cpp: a drawn-in first level, written where the program's loader reads it.
#include "support/SmallArena.h"

#include "support/ShippedArenas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test {

namespace {

// Scales every flat position in `value`: [x, y, z] points keep their height, [x, z] outline corners scale
// whole. Other numbers (tuning, colours, sizes of props) stay.
void DrawIn(nlohmann::json& value, double factor) {
    // Recurses through objects and nested arrays until it meets an array of exactly two or three
    // numbers, whatever its key. With factor 0.5, [8, 3, -4] becomes [4, 3, -2] and [8, -4]
    // becomes [4, -2]. Pass it only fields that hold positions: a `startingKills` list of three
    // would be scaled as a point.
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            DrawIn(item, factor);
        }
        return;
    }
    if (!value.is_array()) {
        return;
    }
    const bool numbers = !value.empty() &&
                         std::all_of(value.begin(), value.end(), [](const auto& n) { return n.is_number(); });
    if (numbers && value.size() == 3) {
        value[0] = value[0].get<double>() * factor;
        value[2] = value[2].get<double>() * factor;
    } else if (numbers && value.size() == 2) {
        value[0] = value[0].get<double>() * factor;
        value[1] = value[1].get<double>() * factor;
    } else {
        for (auto& item : value) {
            DrawIn(item, factor);
        }
    }
}

} // namespace

SmallArena::SmallArena(double size, int bots)
    : mSize(size) {
    // The whole tree is copied because the program is pointed at this directory in place of the
    // shipped assets, which stay untouched.
    std::filesystem::copy(std::filesystem::path(SPRITZEL_SOURCE_DIR) / "assets", mAssets.path(),
                          std::filesystem::copy_options::recursive);
    nlohmann::json arena = ShippedArenaFile(1);
    // Taken before `size` is overwritten below; a floor of 40 drawn in to 10 gives 0.25.
    const double factor = size / arena["size"].get<double>();
    // The count check also keeps `begin() + bots` within the spawn points when they are cut below.
    if (arena["family"] != "plain" || static_cast<int>(arena["spawnPoints"].size()) < bots) {
        throw std::runtime_error("the first level is no longer a plain floor with that many bots");
    }
    arena["size"] = size;
    for (const char* field : {"floor", "playerStart", "spawnPoints", "wanderPoints", "waterBoosterPoints",
                              "speedBoosterPoints", "props"}) {
        DrawIn(arena[field], factor);
    }
    // Both lists are cut at the same index, so each remaining bot keeps its own starting kills.
    arena["spawnPoints"].erase(arena["spawnPoints"].begin() + bots, arena["spawnPoints"].end());
    arena["startingKills"].erase(arena["startingKills"].begin() + bots, arena["startingKills"].end());
    std::ofstream(mAssets / ("arenas/" + content::ArenaFileName(1)), std::ios::trunc) << arena.dump(2);
}

// The path is valid only while this object lives, so keep it until the program has finished.
std::string SmallArena::Env() const {
    return "SPRITZEL_ASSETS_DIR=" + mAssets.path().string();
}

} // namespace test
