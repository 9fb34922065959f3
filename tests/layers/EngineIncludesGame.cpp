// tests/layers/EngineIncludesGame.cpp: an engine source that reaches up into the game. It must not
// compile: the engine's include path holds engine/ alone.
#include "game/MatchState.h"
