// engine/frame_loop.h: the program's frames, run the way the platform wants them run.
//
// RunFrameLoop(frame) calls frame() once per frame until it returns false. On a desktop or a phone that is
// a plain loop and the call returns after the last frame. In the browser the page calls each frame
// (engine/web), so the call returns before the first one and the frames go on after it: `frame` must own,
// or share, everything it uses, since the caller's locals are gone by then.
#pragma once

#include <functional>

namespace engine {

// True where RunFrameLoop returns before the frames run (the browser).
bool FramesOutliveTheirLoop();
void RunFrameLoop(std::function<bool()> frame);

} // namespace engine
