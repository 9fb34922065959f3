// content/CharacterArtCharacter.h: the marker every character model carries: its place in the character
// choice, which the character carousel stores as the chosen character.
#pragma once

#include "engine/scene.h"

class Character final : public engine::Component {
public:
    int characterSequenceNumber = 0;
    void Fields(engine::FieldWriter& out) const override {
        out.Field("characterSequenceNumber", characterSequenceNumber);
    }
};
