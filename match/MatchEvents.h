// match/MatchEvents.h: the match's analytics events, each with the level and the mode, so that an
// operator can draw a funnel per level: "matchStarted", "matchWon" and "matchLost" (with the seconds played
// and the player's knock-outs), "revivalOffered", "revivalTaken" and "madnessUsed". A match ends in one
// result event, whichever way the player leaves it, and that end also files the match in the run history
// of the leaderboards screen.
#pragma once

#include "engine/services.h"

template <class Family>
class GameManagerT;

template <class Family>
class MatchEvents {
public:
    explicit MatchEvents(GameManagerT<Family>& match);

    void Started();
    void Won();
    void Lost();
    void RevivalOffered();
    void RevivalTaken();
    void MadnessUsed();
    // A player who is down and leaves the offer (restart, home) has lost, unless the result is in.
    void Leaving();

private:
    const char* Mode() const;
    // The level and the mode, written into `params`, whose keys were made with these events.
    const engine::EventParams& Fill(engine::EventParams& params) const;
    const engine::EventParams& Params() { return Fill(mParams); }
    void Result(const char* event);

    GameManagerT<Family>& match;
    // Made once, so that an event's frame only writes values: a result ends the match in one frame.
    engine::EventParams mParams;
    engine::EventParams mResultParams;
    double startedAt = 0.0;
    bool running = false;
};
