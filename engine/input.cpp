// engine/input.cpp: the movement stick's sources, held keys and this frame's device events.
#include "engine/input.h"

#include <algorithm>

namespace engine {

namespace {
// Each axis is limited on its own, so (1, 1) passes unchanged with length 1.41; only keyStick()
// shortens diagonals.
glm::vec2 ClampStick(const glm::vec2& value) {
    return glm::clamp(value, glm::vec2(-1.0f), glm::vec2(1.0f));
}
} // namespace

glm::vec2 Input::stick() const {
    // Presence decides here, not value: a scripted or touch stick set to (0, 0) still hides the
    // sources below it, while a gamepad at exactly zero gives way to the keys.
    if (mScriptedStick) {
        return *mScriptedStick;
    }
    if (mTouchStick) {
        return *mTouchStick;
    }
    if (mGamepadStick != glm::vec2(0.0f)) {
        return mGamepadStick;
    }
    return keyStick();
}

float Input::GetAxis(std::string_view axis) const {
    if (axis == "Horizontal") {
        return stick().x;
    }
    if (axis == "Vertical") {
        return stick().y;
    }
    return 0.0f;
}

void Input::SetScriptedStick(const glm::vec2& value) {
    mScriptedStick = ClampStick(value);
}

void Input::SetTouchStick(const glm::vec2& value) {
    mTouchStick = ClampStick(value);
}

void Input::SetGamepadStick(const glm::vec2& value) {
    mGamepadStick = ClampStick(value);
}

glm::vec2 Input::keyStick() const {
    const auto held = [this](Key a, Key b) { return GetKey(a) || GetKey(b) ? 1.0f : 0.0f; };
    // Opposite keys cancel out, and holding both D and Right still counts as 1.
    const glm::vec2 value(held(Key::D, Key::Right) - held(Key::A, Key::Left),
                          held(Key::W, Key::Up) - held(Key::S, Key::Down));
    const float length = glm::length(value);
    // W and D give (1, 1), length 1.41, scaled to about (0.71, 0.71). With nothing held the length
    // is 0, and the test also avoids dividing by it.
    return length > 1.0f ? value / length : value;
}

bool Input::GetKeyDown(Key key) const {
    // Reads events rather than mHeld, so a key pressed and released within one frame still reports
    // its press.
    return std::any_of(mKeyEvents.begin(), mKeyEvents.end(),
                       [key](const KeyEvent& e) { return e.key == key && e.down && !e.repeat; });
}

bool Input::GetKeyUp(Key key) const {
    return std::any_of(mKeyEvents.begin(), mKeyEvents.end(),
                       [key](const KeyEvent& e) { return e.key == key && !e.down; });
}

// Only events are dropped; held keys, pointers down, hover and sticks carry over until something
// changes them.
void Input::BeginFrame() {
    mPointerEvents.clear();
    mKeyEvents.clear();
    mText.clear();
    mTextReplacement.reset();
}

void Input::SetTextInputArea(const glm::vec2& min, const glm::vec2& max, std::string_view text) {
    mTextInputArea.min = min;
    mTextInputArea.max = max;
    if (mTextInputArea.text != text) {
        mTextInputArea.text.assign(text); // reuses its capacity: a steady field allocates nothing
    }
}

void Input::PushPointer(const PointerEvent& event) {
    mPointerEvents.push_back(event);
    if (event.type == PointerEvent::Type::Down) {
        mPointersDown.push_back(event.id);
    } else if (event.type == PointerEvent::Type::Up || event.type == PointerEvent::Type::Cancel) {
        std::erase(mPointersDown, event.id);
    }
}

void Input::PushKey(Key key, bool down, bool repeat) {
    // Count would index one past the end of mHeld.
    if (key == Key::Unknown || key == Key::Count) {
        return;
    }
    mHeld[Index(key)] = down;
    mKeyEvents.push_back(KeyEvent{key, down, repeat});
}

void Input::PushText(std::string_view utf8) {
    mText += utf8;
}

void Input::ReleaseAll() {
    for (size_t i = 0; i < mHeld.size(); ++i) {
        if (mHeld[i]) {
            mHeld[i] = false;
            mKeyEvents.push_back(KeyEvent{static_cast<Key>(i), false, false});
        }
    }
    // These events bypass PushPointer, which would erase from mPointersDown during the loop. Their
    // position is a plain (0, 0), not where the pointer was.
    for (const int id : mPointersDown) {
        mPointerEvents.push_back(PointerEvent{PointerEvent::Type::Cancel, id, glm::vec2(0.0f)});
    }
    mPointersDown.clear();
    mGamepadStick = glm::vec2(0.0f);
    mHover.reset();
}

} // namespace engine
