// engine/ios/ios_platform.cpp: iOS under SDL: OpenGL ES 3.0, the program's own loop (SDL pumps UIKit's
// events), SDL's text input (the system keyboard) and the offline services.
#include "engine/platform.h"

namespace engine {

const Platform& CurrentPlatform() {
    static const Platform ios{.screenAlways = true, .glEs = true, .glslVersion = "#version 300 es"};
    return ios;
}

} // namespace engine
