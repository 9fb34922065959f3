// engine/data_folder.cpp: the platform's flush, where it has one.
#include "engine/data_folder.h"

#include "engine/platform.h"

namespace engine {

void DataFolderWritten() {
    if (const auto flush = CurrentPlatform().flushDataFolder) {
        flush();
    }
}

} // namespace engine
