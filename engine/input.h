// engine/input.h: what the player's devices say this frame, gathered in one place.
//
// Sections: Keys · Pointer and key events · Input.
//
// The movement stick is one value in -1..1 on each axis (Horizontal, Vertical), read with stick() or
// GetAxis("Horizontal"/"Vertical"), usually through the on-screen Joystick widget (engine/ui.h). Its
// sources, the first that speaks wins:
//   1. the scenario driver's scripted stick (SetScriptedStick), held until cleared;
//   2. the on-screen joystick while a finger or the mouse holds it (SetTouchStick / ReleaseTouchStick);
//   3. a gamepad's left stick or d-pad, once outside its dead zone (SetGamepadStick);
//   4. WASD and the arrow keys, held (a diagonal has length 1, not 1.41).
//
// The window backend (engine/sdl) writes device state here once per frame, before SceneRuntime::Frame:
// BeginFrame() clears the previous frame's events, then Push*() adds this frame's. Positions are window
// pixels from the bottom-left corner (y up), the same frame as Camera::WorldToScreenPoint. Headless runs
// push nothing, so every event list is empty and every key is up; the UI's click path is still reachable
// by calling UiSystem directly (the scenario driver's press does).
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// ------------------------------------------------------------------------------------------------- Keys

// The keys the engine and game listen to. Text typed into fields arrives as text (PushText), not keys.
enum class Key : uint8_t {
    Unknown,
    W,
    A,
    S,
    D,
    Up,
    Down,
    Left,
    Right,
    Enter,  // Return, keypad Enter, a gamepad's south button
    Escape, // also a gamepad's east button
    Space,
    Backspace,
    Delete,
    Tab,
    Home,
    End,
    Count
};

// --------------------------------------------------------------------------------- Pointer and key events

// A mouse button or a finger. The mouse is pointer kMousePointer; fingers keep their id while down.
struct PointerEvent {
    enum class Type : uint8_t { Down, Move, Up, Cancel };
    static constexpr int kMousePointer = -1;

    Type type = Type::Down;
    int id = kMousePointer;
    glm::vec2 position{0.0f}; // pixels from the bottom-left
};

struct KeyEvent {
    Key key = Key::Unknown;
    bool down = true;
    bool repeat = false; // held down long enough for the system to repeat it
};

// ------------------------------------------------------------------------------------------------ Input

class Input {
public:
    // The stick, from the first source that speaks (see the top of this file).
    glm::vec2 stick() const;
    // "Horizontal" or "Vertical"; any other name reads 0.
    float GetAxis(std::string_view axis) const;

    // Scenario driver: holds the stick until cleared; wins over every device.
    void SetScriptedStick(const glm::vec2& value);
    void ClearScriptedStick() { mScriptedStick.reset(); }
    bool hasScriptedStick() const { return mScriptedStick.has_value(); }
    const std::optional<glm::vec2>& scriptedStick() const { return mScriptedStick; }
    // The on-screen joystick while it is held; released, the next source speaks.
    void SetTouchStick(const glm::vec2& value);
    void ReleaseTouchStick() { mTouchStick.reset(); }
    bool touchStickHeld() const { return mTouchStick.has_value(); }
    // A gamepad's stick with its dead zone already applied (zero means "not speaking").
    void SetGamepadStick(const glm::vec2& value);
    glm::vec2 gamepadStick() const { return mGamepadStick; }
    // The stick that the held WASD/arrow keys make.
    glm::vec2 keyStick() const;

    // Held keys and this frame's transitions.
    bool GetKey(Key key) const { return mHeld[Index(key)]; }
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;

    // This frame's events, in the order they happened. Views are valid until the next BeginFrame.
    std::span<const PointerEvent> pointerEvents() const { return mPointerEvents; }
    std::span<const KeyEvent> keyEvents() const { return mKeyEvents; }
    // UTF-8 text typed this frame.
    std::string_view textInput() const { return mText; }
    // Where the mouse hovers, if it is over the window.
    std::optional<glm::vec2> hoverPosition() const { return mHover; }

    // The UI asks for text entry while an input field has focus; the backend opens the system's text
    // input (an on-screen keyboard on phones) while this is true.
    bool textInputWanted() const { return mTextInputWanted; }
    void SetTextInputWanted(bool wanted) { mTextInputWanted = wanted; }
    // While a field is being edited: where it is on the screen (drawable pixels, bottom-left origin) and the
    // text it holds, for a platform that shows a text box of its own over it (engine/platform.h).
    struct TextInputArea {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        std::string text;
    };
    const TextInputArea& textInputArea() const { return mTextInputArea; }
    void SetTextInputArea(const glm::vec2& min, const glm::vec2& max, std::string_view text);
    // The whole text of the platform's own text box, if it changed this frame: the edited field takes it
    // as it is, after this frame's typed text and keys.
    const std::optional<std::string>& textReplacement() const { return mTextReplacement; }

    // Backend side: once per frame, BeginFrame, then this frame's events.
    void BeginFrame();
    void PushPointer(const PointerEvent& event);
    void PushKey(Key key, bool down, bool repeat = false);
    void PushText(std::string_view utf8);
    void PushTextReplacement(std::string_view utf8) { mTextReplacement = std::string(utf8); }
    void SetHoverPosition(std::optional<glm::vec2> position) { mHover = position; }
    // Focus loss: every held key and pointer is let go (a key released in another window never reports).
    void ReleaseAll();

private:
    static size_t Index(Key key) { return static_cast<size_t>(key); }

    std::optional<glm::vec2> mScriptedStick;
    std::optional<glm::vec2> mTouchStick;
    glm::vec2 mGamepadStick{0.0f};
    std::array<bool, static_cast<size_t>(Key::Count)> mHeld{};
    std::vector<PointerEvent> mPointerEvents;
    std::vector<KeyEvent> mKeyEvents;
    std::vector<int> mPointersDown;
    std::string mText;
    std::optional<glm::vec2> mHover;
    bool mTextInputWanted = false;
    TextInputArea mTextInputArea;
    std::optional<std::string> mTextReplacement;
};

} // namespace engine
