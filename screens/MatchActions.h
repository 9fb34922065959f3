// screens/MatchActions.h: what the in-match screens forward their buttons to. The match controller
// implements it; the screens hold no rules and know the controller only through this.
#pragma once

class MatchActions {
public:
    virtual ~MatchActions() = default;
    virtual void PlayGameWithBooster() = 0;
    virtual void PlayGame() = 0;
    virtual void StartGameAfterIntAd() = 0;
    virtual void PauseGame() = 0;
    virtual void ContinueGame() = 0;
    virtual void RestartGame2() = 0;
    virtual void LoadNextLevel() = 0;
    virtual void GiveSecondChance() = 0;
    virtual void RewardedWatched() = 0;
    virtual void GetMadCoroutine() = 0;
};
