// tools/ArenaGenerator.h: makes the arena of every level from a short design table.
//
// The table (ArenaGenerator.cpp) sets, by band of levels, the lobby size, the arena's size and how many
// starting kills the bots carry; after three plain levels the shape cycles through cross, round, pair, ring,
// square, trio, islands, octagon and quad, each shape with its family (the cross, the ring and the islands
// shrink as they are played; the pair, the trio and the quad are divided into regions). Everything else
// (floor pieces, spawn, wander and booster points, camera start, colours) follows from the shape and size.
// The generated files are committed in assets/arenas; a test checks they match.
#pragma once

#include "content/ArenaData.h"
#include "game/LevelProgression.h"

namespace tools {

content::ArenaData GenerateArena(int level);

// Whether a fighter at `target` stands in the stream of one at `shooter` as both start: facing +z, the water
// leaving right of the centre, spreading a few degrees, reaching `range` from the shooter's centre. Body
// widths included: no part of the target's body meets the stream when this is false.
bool InOpeningStream(const glm::vec2& shooter, const glm::vec2& target, float range);

// A fighter's range at the start of play with `kills` starting kills, at the start size.
float OpeningRange(int kills);

} // namespace tools
