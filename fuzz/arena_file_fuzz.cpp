// fuzz/arena_file_fuzz.cpp: an arena file as the scene builder reads it, through LoadArena (a folder and a
// level, so the input is written to the scratch folder as NNN.json first).
#include "engine/log.h"

#include "support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int level = fuzz::ArenaLevelOf(text);
    const std::filesystem::path folder = fuzz::FreshFolder("arenas");
    fuzz::WriteFile(folder / content::ArenaFileName(level), text);
    fuzz::CheckArenaLoad(content::LoadArena(folder, level), level);
    return 0;
}
