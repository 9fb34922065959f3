// engine/input.h: what the player's devices say this frame, gathered in one place.
//
// The movement stick is one value in -1..1 on each axis (Horizontal, Vertical). The window backend fills
// it from the on-screen joystick, WASD/arrow keys and a gamepad stick; the scenario driver may hold it at
// a scripted value instead, which then wins over every device. Game code reads stick() or
// GetAxis("Horizontal"/"Vertical") through its joystick widget.
#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string_view>

namespace engine {

class Input {
public:
    glm::vec2 stick() const { return mScriptedStick ? *mScriptedStick : mDeviceStick; }
    // "Horizontal" or "Vertical"; any other name reads 0.
    float GetAxis(std::string_view axis) const;

    // Window backend: the devices' combined stick, clamped to -1..1 per axis.
    void SetDeviceStick(const glm::vec2& value);
    // Scenario driver: holds the stick until cleared.
    void SetScriptedStick(const glm::vec2& value);
    void ClearScriptedStick() { mScriptedStick.reset(); }

private:
    glm::vec2 mDeviceStick{0.0f};
    std::optional<glm::vec2> mScriptedStick;
};

} // namespace engine
