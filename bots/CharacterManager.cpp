// bots/CharacterManager.cpp: the chosen character.
#include "bots/CharacterManager.h"

#include "engine/log.h"
#include "engine/prefs.h"

namespace {
// Keeps one manager alive across scenes and holds the chosen index in the player preferences
// instead of a field, so reading and writing share one key. Awake claims Instance, Start resets
// the choice and OnDestroy gives Instance up. The carousel steps through its items with
// wrap-around, shows the current one and, on Select, passes that item's sequence number to the
// manager.
constexpr const char* kChoiceKey = "SPRITZEL_CURRENT_CHARACTER";
}

void CharacterManager::Awake() {
    // A later manager removes its own object and returns before it can replace the first one.
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
    scene().DontDestroyOnLoad(gameObject());
}

void CharacterManager::Start() {
    SetCurrentCharacterIndex(0);
}

void CharacterManager::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the surviving manager.
    if (Instance == this) {
        Instance = nullptr;
    }
}

int CharacterManager::CurrentCharacterIndex() const {
    return engine::PlayerPrefs::GetInt(kChoiceKey, 0);
}

void CharacterManager::SetCurrentCharacterIndex(int index) {
    engine::PlayerPrefs::SetInt(kChoiceKey, index);
    engine::PlayerPrefs::Save();
}

void CharacterManager::Fields(engine::FieldWriter& out) const {
    out.Field("characters", static_cast<int>(characters.size()));
    out.Field("CurrentCharacterIndex", CurrentCharacterIndex());
}

void CharacterScroller::Next() {
    if (!items.empty()) {
        current = (current + 1) % static_cast<int>(items.size());
        Show();
    }
}

void CharacterScroller::Previous() {
    if (!items.empty()) {
        // Adding the size first keeps the operand from going negative: with 4 items and current 0,
        // (0 + 4 - 1) % 4 is 3, while -1 % 4 would be -1.
        current = (current + static_cast<int>(items.size()) - 1) % static_cast<int>(items.size());
        Show();
    }
}

void CharacterScroller::Select() {
    if (current < 0 || current >= static_cast<int>(items.size()) || !items[static_cast<size_t>(current)] ||
        !CharacterManager::Instance) {
        return;
    }
    // The stored number is the character's own, which may differ from its position in the
    // carousel.
    if (const auto* character = items[static_cast<size_t>(current)]->GetComponent<Character>()) {
        CharacterManager::Instance->SetCurrentCharacterIndex(character->characterSequenceNumber);
        engine::Log::Line(std::to_string(CharacterManager::Instance->CurrentCharacterIndex()));
    }
}

void CharacterScroller::Show() {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]) {
            items[i]->SetActive(static_cast<int>(i) == current);
        }
    }
}
