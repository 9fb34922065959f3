// match/Madness.h: madness, the power the player charges with fifteen knock-outs. For ten seconds the
// player stands and spins in place with water that reaches six times as far and pushes five times as
// hard, the bots' legs stop (their guns keep firing) and the camera pulls back; its end restores all of
// it and eases the camera out by the knock-outs made meanwhile.
#pragma once

#include "engine/routine.h"

template <class Family>
class GameManagerT;

template <class Family>
class Madness {
public:
    explicit Madness(GameManagerT<Family>& match)
        : match(match) {}

    void Begin();
    // The per-frame step: the charge label, and the spin and the ring of time left while madness runs.
    void Update();
    void ShowCharged(bool charged);
    // A revival cuts madness short.
    void EndForRevival();

private:
    engine::Routine GetMadTimer();
    void GetMad();
    void SetCameraPosition();
    // What both ends of madness undo: the camera, the player's water, the growth of its range.
    void UndoStrength();
    // The aura and the ring go; at the natural end a banner says so.
    void ShowEnded(bool banner);

    GameManagerT<Family>& match;
    int shownCharge = -1;
    // Scaled seconds of madness left, for its ring.
    float secondsLeft = 0.0f;
};
