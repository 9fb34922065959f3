// tools/ArenaGenerator.h: makes the arena of every level from a short design table.
//
// The table (ArenaGenerator.cpp) sets, by band of levels, the lobby size, the arena's size and how many
// starting kills the bots carry; the shape cycles through round, square, octagon, cross, ring and islands.
// Everything else (floor pieces, spawn, wander and booster points, camera start, colours) follows from
// the shape and size. The generated files are committed in assets/arenas; a test checks they match.
#pragma once

#include "content/ArenaData.h"
#include "game/LevelProgression.h"

namespace tools {

content::ArenaData GenerateArena(int level);

} // namespace tools
