// match/CountdownAndFeed.h: the three seconds before play. The routing routine of a fresh arrival, the
// countdown with its "Go!", the feed of fighters joining the lobby under it, and the moment play begins.
#pragma once

#include "engine/routine.h"

#include <string>

template <class Family>
class GameManagerT;

template <class Family>
class CountdownAndFeed {
public:
    explicit CountdownAndFeed(GameManagerT<Family>& match)
        : match(match) {}

    // 0.01 s after arrival: a restart starts the match at once, any other arrival opens the pre-match menu.
    engine::Routine OpenGamePlay();
    // Starts the countdown and runs the joined feed: one line per bot, then the player, then "Lobby Full!".
    engine::Routine CountBackward();
    // The countdown's per-frame step; play begins once it runs out.
    void RunCountdown(float dt);

private:
    void BeginPlay();
    void ShowFeed(int number, int total, const std::string& name);

    GameManagerT<Family>& match;
    int soundedCount = -1; // the countdown number last sounded (0: Go)
};
