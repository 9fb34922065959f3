// engine/android/android_platform.cpp: Android under SDL: OpenGL ES 3.0, SDL's loop on its own thread,
// SDL's text input (the system keyboard) and the offline services.
#include "engine/platform.h"

namespace engine {

const Platform& CurrentPlatform() {
    static const Platform android{.screenAlways = true, .glEs = true, .glslVersion = "#version 300 es"};
    return android;
}

} // namespace engine
