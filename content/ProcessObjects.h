// content/ProcessObjects.h: the objects that live for the whole run of the game (the rewarded video, the
// leaderboards, analytics, medal panels, praise words, the flag holder and the character manager).
// Every scene builder asks for them, so they exist from the first scene on whichever scene that is; a
// copy made while one lives destroys itself, so asking twice is harmless.
#pragma once

#include "engine/scene.h"

namespace content {

void EnsureProcessObjects(engine::Scene& scene);

} // namespace content
