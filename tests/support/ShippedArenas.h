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

} // namespace test
