// content/Icons.h: the small pictures of the screens, drawn in code from polygons and circles.
#pragma once

#include "engine/ui.h"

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

} // namespace content::icons
