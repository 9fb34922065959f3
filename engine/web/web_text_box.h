// engine/web/web_text_box.h: the browser's own text box over the field being edited.
//
// A phone's browser opens its keyboard only for a focused HTML text box, so while the UI edits a field
// (Input::textInputWanted) an <input> lies over the field's rectangle, holding its text; what the player
// types there comes back as the field's whole text (Input::PushTextReplacement), and the box's Enter ends
// the edit as the game's Enter does. Keys typed into the box never reach the game as keys. Called once a
// frame after the window's events (engine/platform.h: syncTextBox).
#pragma once

namespace engine {
class Input;
} // namespace engine

namespace engine::web {

void SyncTextBox(Input& input);

} // namespace engine::web
