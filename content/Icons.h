// content/Icons.h: the small pictures of the screens, drawn in code from polygons and circles.
#pragma once

#include "engine/ui.h"

#include <glm/glm.hpp>

#include <array>

namespace content::icons {

engine::Sprite Drop();  // water range
engine::Sprite Bolt();  // speed
engine::Sprite Skull(); // knock-outs
engine::Sprite Clock(); // survive time
engine::Sprite Heart(); // second chance
engine::Sprite Hand();  // drag to move
engine::Sprite Crown(); // the winner
engine::Sprite Pause();
engine::Sprite Play();
engine::Sprite Home();
engine::Sprite Restart();
engine::Sprite Flame(); // madness
// A rating star not yet picked: a gold rim round a near-white face, so the row reads as stars to tap on a
// white card (a picked star is the solid gold one).
engine::Sprite StarToPick();
// A solid five-pointed star (a rank's degrees), set a little low so that it looks centred.
engine::Sprite Star();

// A five-pointed star in `r`, point up: its ten corners, the inner ones at `inner` of the outer radius, all
// drawn in by `inset` (half a rim's width keeps a stroked rim inside `r`).
std::array<glm::vec2, 10> StarPoints(const engine::Rect& r, float inner, float inset = 0.0f);

} // namespace content::icons
