// content/CharacterArt.h: the game's low-poly characters, the flags, the medals and the portraits, all
// drawn in code.
//
// Characters are templates whose root carries the character's parts (mesh children), an Animator with
// the states "RunRun", "Idle" and "Level_Up", and a Gender marker. Each character has a model tag; bots
// never wear a character sharing the tag of the player's (content keeps one tag per character).
#pragma once

#include "engine/scene.h"
#include "engine/ui.h"

#include <string>
#include <vector>

namespace content {

struct CharacterModel {
    const engine::Template* model = nullptr;
    int gender = 0;          // 0 male, 1 female
    engine::Sprite portrait; // for the carousels
    std::string displayName;
};

// Every character, in the order of the character choice (at least 20).
const std::vector<CharacterModel>& Characters();
// The 22 flag pictures in country-code order.
const std::vector<engine::Sprite>& FlagSprites();
// The seven medal pictures, Bronze to Challenge.
const std::vector<engine::Sprite>& MedalSprites();

} // namespace content
