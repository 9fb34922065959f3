// engine/web/web_text_box.cpp: the <input> element, placed in page pixels over the field's drawable pixels.
#include "engine/web/web_text_box.h"

#include "engine/input.h"

#include <SDL2/SDL.h>

#include <array>
#include <emscripten.h>
#include <string_view>

// The JavaScript bodies stay as written: clang-format would split their operators ("== =").
// clang-format off
// Shows the box over the rectangle (drawable pixels from the canvas's bottom-left) with `text`, once, and
// keeps it placed; the text is set only when the box opens, so the player's typing is never overwritten.
EM_JS(void, spritzel_text_box_show, (float minX, float minY, float maxX, float maxY, const char* text), {
    const canvas = Module.canvas;
    let state = Module.spritzelTextBox;
    if (!state) {
        const box = document.createElement('input');
        box.type = 'text';
        box.id = 'spritzel-text-box';
        box.autocomplete = 'off';
        box.spellcheck = false;
        box.setAttribute('autocapitalize', 'off');
        box.style.cssText =
            'position:fixed;z-index:10;display:none;box-sizing:border-box;margin:0;' +
            'border:2px solid #fff;border-radius:8px;padding:0 0.4em;background:#fff;color:#222;' +
            'font:bold 18px sans-serif;text-align:center;touch-action:manipulation;';
        state = Module.spritzelTextBox = {box: box, open: false, changed: false, enter: false};
        box.addEventListener('input', () => { state.changed = true; });
        for (const type of ['keydown', 'keyup', 'keypress']) {
            box.addEventListener(type, (event) => {
                event.stopPropagation();
                if (type === 'keydown' && event.key === 'Enter') {
                    event.preventDefault();
                    state.enter = true;
                }
            });
        }
        document.body.appendChild(box);
    }
    const bounds = canvas.getBoundingClientRect();
    const ratio = canvas.width / Math.max(bounds.width, 1);
    const box = state.box;
    box.style.left = (bounds.left + minX / ratio) + 'px';
    box.style.top = (bounds.top + (canvas.height - maxY) / ratio) + 'px';
    box.style.width = Math.max((maxX - minX) / ratio, 40) + 'px';
    box.style.height = Math.max((maxY - minY) / ratio, 24) + 'px';
    box.style.fontSize = Math.max((maxY - minY) / ratio * 0.5, 14) + 'px';
    if (!state.open) {
        state.open = true;
        state.changed = false;
        state.enter = false;
        box.value = UTF8ToString(text);
        box.style.display = 'block';
        box.focus();
        box.setSelectionRange(box.value.length, box.value.length);
    }
});
// clang-format on

// clang-format off
EM_JS(void, spritzel_text_box_hide, (), {
    const state = Module.spritzelTextBox;
    if (state && state.open) {
        state.open = false;
        state.box.blur();
        state.box.style.display = 'none';
        Module.canvas.focus();
    }
});
// clang-format on

// clang-format off
// The box's text into `buffer` (UTF-8, cut at a whole character) if it changed since the last call:
// its length in bytes, else -1.
EM_JS(int, spritzel_text_box_take, (char* buffer, int size), {
    const state = Module.spritzelTextBox;
    if (!state || !state.open || !state.changed) {
        return -1;
    }
    state.changed = false;
    return stringToUTF8(state.box.value, buffer, size);
});
// clang-format on

// clang-format off
EM_JS(int, spritzel_text_box_take_enter, (), {
    const state = Module.spritzelTextBox;
    if (!state || !state.enter) {
        return 0;
    }
    state.enter = false;
    return 1;
});
// clang-format on

namespace engine::web {

void SyncTextBox(Input& input) {
    if (!input.textInputWanted()) {
        spritzel_text_box_hide();
        return;
    }
    const Input::TextInputArea& area = input.textInputArea();
    spritzel_text_box_show(area.min.x, area.min.y, area.max.x, area.max.y, area.text.c_str());
    static std::array<char, 1024> buffer;
    if (const int length = spritzel_text_box_take(buffer.data(), static_cast<int>(buffer.size()));
        length >= 0) {
        input.PushTextReplacement(std::string_view(buffer.data(), static_cast<size_t>(length)));
    }
    if (spritzel_text_box_take_enter()) {
        input.PushKey(Key::Enter, true);
        input.PushKey(Key::Enter, false);
    }
}

} // namespace engine::web
