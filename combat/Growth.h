// combat/Growth.h: how a fighter's running speed falls with its knock-outs, shared by the player and the
// bots.
#pragma once

// The speed after scoring a knock-out worth `value` (the victim's kills plus one). A fighter's first score
// of value 1 slows it by a tenth of the base speed, relative to whatever it runs at; a first score worth
// more sets the speed from the base outright; every later score slows it by a further twentieth.
inline float SpeedAfterScoring(float speed, float firstSpeed, bool scoredBefore, int value) {
    if (scoredBefore) {
        return speed - 0.05f * firstSpeed;
    }
    if (value <= 1) {
        return speed - 0.1f * firstSpeed;
    }
    return firstSpeed * (0.9f - 0.05f * static_cast<float>(value - 1));
}
