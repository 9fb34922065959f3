// engine/desktop/desktop_platform.cpp: a desktop: OpenGL 3.3 core, the program's own loop, SDL's text input,
// URL opener and rumble.
#include "engine/platform.h"

namespace engine {

const Platform& CurrentPlatform() {
    static const Platform desktop;
    return desktop;
}

} // namespace engine
