// engine/frame_loop.cpp: the plain loop, or the platform's own.
#include "engine/frame_loop.h"

#include "engine/platform.h"

namespace engine {

bool FramesOutliveTheirLoop() {
    return CurrentPlatform().hostFrames != nullptr;
}

void RunFrameLoop(std::function<bool()> frame) {
    if (const auto host = CurrentPlatform().hostFrames) {
        host(std::move(frame));
        return;
    }
    while (frame()) {
    }
}

} // namespace engine
