// match/MatchEnd.h: how a match ends. The player's fall opens the second-chance offer (once a match;
// the rewarded clip revives the player at the start point with a new countdown), or the lose screen when
// the offer is spent or runs out; the win saves the next level, shows the close-up and then the win
// screen, the rating request or the next rank's medal.
#pragma once

#include "engine/routine.h"

template <class Family>
class GameManagerT;

template <class Family>
class MatchEnd {
public:
    explicit MatchEnd(GameManagerT<Family>& match)
        : match(match) {}

    // The player fell off the arena.
    void gameOver();
    // The offer's per-frame step: its ring drains while no clip plays, and the lose screen follows at 0.
    void RunSecondChanceOffer(float dt);
    void GiveSecondChance();
    void RewardedWatched();
    void gameWin();
    // Drops the clip's completion handler, if the offer left one.
    void Unsubscribe();

private:
    engine::Routine secondChanceTimerCoroutine();
    engine::Routine GameOverTimer();
    void ShowPlayerDeath();
    void FillLoseLabels();
    void OfferRanOut();
    void OnCompleteRewardedAdForSecondChance();
    engine::Routine GameWinTimer();
    engine::Routine closeAnimationObject(int index);

    GameManagerT<Family>& match;
};
