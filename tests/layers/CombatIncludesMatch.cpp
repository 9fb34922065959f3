// tests/layers/CombatIncludesMatch.cpp: a combat source that reaches up into the match controller. It must
// not compile: combat sees only itself and the folders below it.
#include "match/GameManager.h"
