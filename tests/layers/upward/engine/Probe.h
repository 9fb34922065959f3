// tests/layers/upward/engine/Probe.h: a tree whose engine includes the game, for the include-graph check.
#pragma once

#include "game/Vocabulary.h"
