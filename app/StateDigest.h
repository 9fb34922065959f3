// app/StateDigest.h: a fingerprint of the game's state, exact to the bit, in named parts.
//
// A replay proves it reproduces a run by comparing these with the ones recorded. Every float goes in by
// its bits (a one-ulp drift changes the hash), and the state is cut into named parts so that a difference
// can be told by name: "clock" (scene, frame, game time, time scale), "prefs", "match" (the controller's
// published fields), "ui" (panels, texts, buttons, images), "pools", then the fighters' "position",
// "rotation", "scale", "velocity" and "active" taken over all fighters, and one part per fighter
// ("player", "bot:SLOT") with its transform and every published component field.
#pragma once

#include "engine/scene_runtime.h"

#include <cstdint>
#include <string>
#include <vector>

struct StateDigest {
    struct Part {
        std::string name;
        uint32_t hash = 0;
    };
    uint64_t hash = 0; // over every part, names included
    std::vector<Part> parts;

    // The 16 bits kept for each frame in a recording (to find the first frame that differs).
    uint16_t FrameBits() const {
        return static_cast<uint16_t>(hash ^ (hash >> 16) ^ (hash >> 32) ^ (hash >> 48));
    }
};

StateDigest DigestState(engine::SceneRuntime& runtime);

// The parts of `recorded` that `actual` has different or lacks, and those `actual` has in addition, in the
// recorded order; empty when the two are the same.
std::vector<std::string> DifferingParts(const StateDigest& recorded, const StateDigest& actual);

// "bot:3.position" from {"position", "bot:3", ...}: the first fighter that differs with the first of the
// fighter-wide parts that differs ("bot:3.components" when only its published fields do), or else the first
// part that differs.
std::string DescribeDifference(const std::vector<std::string>& parts);
