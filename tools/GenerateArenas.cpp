// tools/GenerateArenas.cpp: writes assets/arenas/001.json … 180.json from the design table.
//   generate_arenas [OUTPUT_DIR]      (default: the source tree's assets/arenas)
#include "tools/ArenaGenerator.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    const std::filesystem::path dir = argc > 1 ? argv[1] : SPRITZEL_SOURCE_DIR "/assets/arenas";
    std::error_code error;
    // The error code overload keeps this from throwing; if the directory can't be made, the first
    // file fails to open and the check in the loop reports it.
    std::filesystem::create_directories(dir, error);
    for (int level = 1; level <= kArenaCount; ++level) {
        const auto path = dir / content::ArenaFileName(level);
        // Binary mode stops Windows from turning \n into \r\n, so the output has the same bytes on
        // each platform.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << content::WriteArena(tools::GenerateArena(level));
        // A failed open also ends here; arenas of lower levels stay written.
        if (!file) {
            std::cerr << "generate_arenas: cannot write " << path << "\n";
            return 1;
        }
    }
    std::cout << "wrote " << kArenaCount << " arenas to " << dir << "\n";
    return 0;
}
