// engine/input.cpp: the movement stick.
#include "engine/input.h"

namespace engine {

namespace {
glm::vec2 ClampStick(const glm::vec2& value) {
    return glm::clamp(value, glm::vec2(-1.0f), glm::vec2(1.0f));
}
} // namespace

float Input::GetAxis(std::string_view axis) const {
    if (axis == "Horizontal") {
        return stick().x;
    }
    if (axis == "Vertical") {
        return stick().y;
    }
    return 0.0f;
}

void Input::SetDeviceStick(const glm::vec2& value) {
    mDeviceStick = ClampStick(value);
}

void Input::SetScriptedStick(const glm::vec2& value) {
    mScriptedStick = ClampStick(value);
}

} // namespace engine
