// engine/offline/offline_ads.h: rewarded videos offline: a short full-screen clip drawn by the UI toolkit on
// an overlay canvas, with the seconds left on screen and a close button.
//
// A clip plays clipSeconds of unscaled time (whatever the game's time scale; headless frames advance it
// too) and stands still while the application is paused. Its callbacks, in order:
//
//   ShowRewardedVideo()   the clip is built and shown; availabilityChanged(false), then opened, at once
//   next frame            started; from then on the clip counts its time
//   played to its end     ended, rewarded(placement), closed, availabilityChanged(true), in one frame;
//                         the clip is gone before ended is raised
//   close button          closed at once, from inside the click (no ended, no reward), then
//                         availabilityChanged(true)
//   cannot show           showFailed at the next frame, and nothing else: before Init (kNotInitialised),
//                         while a clip plays (kAlreadyShowing), Unavailable (kNoVideoAvailable),
//                         Failing (kShowFailed)
//
// If the clip's canvas is destroyed from outside (the whole scene torn down), it counts as closed early.
// A mode change that changes availability raises availabilityChanged at the next frame.
#pragma once

#include "engine/offline/deferred.h"
#include "engine/services.h"

#include <memory>

namespace engine::offline {

struct AdSettings {
    float clipSeconds = 3.0f;
    AdPlacement placement{"RewardedVideo", "Reward", 1};
};

class OfflineAds final : public AdMediation {
public:
    // The close button's object name, for presses by name.
    static constexpr const char* kCloseButtonName = "rewardedCloseButton";
    static constexpr const char* kCanvasName = "RewardedVideoOverlay";

    OfflineAds(SceneRuntime& runtime, AdSettings settings, std::shared_ptr<ServiceScreens> screens);
    ~OfflineAds() override;

    void Init(std::string_view appKey, AdUnit unit) override;
    void ValidateIntegration() override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo() override;
    void OnApplicationPause(bool paused) override;
    void Pump() override;

    bool showing() const { return mClip != nullptr; }
    // Seconds of the current clip played so far (0 when none plays).
    float elapsedSeconds() const;

protected:
    void ModeChanged(ServiceMode previous) override;

private:
    struct Clip;
    bool AvailableIn(ServiceMode mode) const;
    void FailShow(int code, std::string description);
    void CloseEarly();
    void Finish();

    SceneRuntime& mRuntime;
    AdSettings mSettings;
    std::shared_ptr<ServiceScreens> mScreens;
    Deferred mDeferred;
    std::unique_ptr<Clip> mClip;
    bool mHasAppKey = false;
    bool mRewardedUnitReady = false;
    bool mPaused = false;
};

} // namespace engine::offline
