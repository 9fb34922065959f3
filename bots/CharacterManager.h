// bots/CharacterManager.h: the player's characters and the chosen one, for the whole run of the game.
//
// CurrentCharacterIndex reads the int preference "SPRITZEL_CURRENT_CHARACTER" (default 0); writing it
// stores the choice and flushes the store at once. Every run begins with character 0: the manager stores
// 0 when it starts. The carousel's select (CharacterScroller) is the only other writer.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"

#include <vector>

class CharacterManager final : public engine::Component {
public:
    static inline CharacterManager* Instance = nullptr;
    // The character model templates, in the order of the character choice.
    std::vector<const engine::Template*> characters;

    int CurrentCharacterIndex() const;
    void SetCurrentCharacterIndex(int index);

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

// On a character of a carousel: its place in the character list.
class Character final : public engine::Component {
public:
    int characterSequenceNumber = 0;
    void Fields(engine::FieldWriter& out) const override {
        out.Field("characterSequenceNumber", characterSequenceNumber);
    }
};

// The character carousel: it steps through its characters and selects the current one.
class CharacterScroller final : public engine::Component {
public:
    // The carousel's characters (objects carrying a Character); one is shown at a time.
    std::vector<engine::Ref<engine::GameObject>> items;
    int current = 0;

    void Next();
    void Previous();
    // Stores the current character's sequence number as the chosen character.
    void Select();
    void Fields(engine::FieldWriter& out) const override { out.Field("current", current); }

protected:
    void Start() override { Show(); }

private:
    void Show();
};
