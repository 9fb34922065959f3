// tests/support/SmallArena.h: the shipped assets with the first level drawn in to a small floor and a
// small lobby, for end-to-end tests that need an edge near the start and few bots about: the game's own
// first level is sized for a first match, not for a test that pushes a bot off within a few seconds.
#pragma once

#include "support/TempDir.h"

#include <string>

namespace test {

class SmallArena {
public:
    // The first level's floor and every point on it drawn in to `size` across the middle, with its first
    // `bots` spawn points only.
    SmallArena(double size, int bots);

    // The environment entry that makes the program load these assets.
    std::string Env() const;
    double size() const { return mSize; }

private:
    TempDir mAssets;
    double mSize;
};

} // namespace test
