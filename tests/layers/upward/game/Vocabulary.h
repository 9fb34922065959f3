// tests/layers/upward/game/Vocabulary.h: the game header of the tree the include-graph check must reject.
#pragma once

#include "engine/Probe.h"
