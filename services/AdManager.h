// services/AdManager.h: the game's one gateway to rewarded videos: the second chance after the player's
// first fall. A process-wide singleton over the ad-mediation service (engine/services.h).
//
// It also tells the app-events SDK each time the application comes back to the front.
#pragma once

#include "engine/routine.h"
#include "engine/scene.h"

#include "services/Event.h"

#include <string>

class AdManager final : public engine::Component {
public:
    // Every diagnostic line starts with this, naming the script that wrote it.
    static constexpr const char* kLogPrefix = "AdManager: ";
    static constexpr float kClosedWaitSeconds = 0.15f;

    static inline AdManager* Instance = nullptr;
    // Raised once per earned second-chance reward; the match controller subscribes to it.
    static inline Event<> CompleteRewardedAdForSecondChance;
    // Internal: raised with true when the service reports an earned reward.
    static inline Event<bool> RewardedAdCompleted;

    // The application keys (settings), given their values when the component is made.
    AdManager();

    std::string ANDROID_YOUR_APP_KEY;
    std::string IOS_YOUR_APP_KEY;
    // True while a second-chance video is requested or playing.
    bool rewardedWatching = false;
    bool secondChanceClicked = false;

    void ShowRewardedAdForSecondChance();
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void OnCompleteRewardedForSecondChance(bool completed);
    void RegisterCallbacks();
    engine::Routine Wait(float seconds);
    bool mRegistered = false;
};
