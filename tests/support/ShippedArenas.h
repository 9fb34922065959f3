// tests/support/ShippedArenas.h: the arena files the game ships (assets/arenas), for the tests that read
// them as they stand.
#pragma once

#include "content/ArenaData.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace test {

inline std::filesystem::path ShippedArenaDir() {
    return std::filesystem::path(SPRITZEL_SOURCE_DIR) / "assets" / "arenas";
}

// Level `level`'s file as JSON.
inline nlohmann::json ShippedArenaFile(int level) {
    std::ifstream file(ShippedArenaDir() / content::ArenaFileName(level));
    return nlohmann::json::parse(file);
}

// How many bots level `level` brings: one per spawn point (arenas of regions list theirs by region).
inline int ShippedLobby(int level) {
    return static_cast<int>(ShippedArenaFile(level)["spawnPoints"].size());
}

// How far level `level`'s floor reaches out from the middle, where the player starts.
inline double ShippedArenaSize(int level) {
    return ShippedArenaFile(level)["size"].get<double>();
}

} // namespace test
