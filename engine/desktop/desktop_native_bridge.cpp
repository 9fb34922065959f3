// engine/desktop/desktop_native_bridge.cpp: no Java and no UIKit on a desktop, so the bridge is the base
// class that calls nothing; callers take their own fallback, such as the vibration bridge of
// engine/services.h.
#include "engine/native_bridge.h"

namespace engine {

NativeBridge& NativeBridge::Current() {
    static NativeBridge none;
    return none;
}

} // namespace engine
