// engine/offline/offline_ads.cpp: the rewarded clip.
#include "engine/offline/offline_ads.h"

#include "engine/log.h"
#include "engine/offline/overlay.h"
#include "engine/ui.h"

namespace engine::offline {

// Plays one rewarded clip at a time on an overlay canvas and raises the ad callbacks around it.
// ShowRewardedVideo builds the clip, Pump starts it and advances its time, and Finish or
// CloseEarly ends it, the former with a reward. mClip is the state they share: while it is set,
// the ad counts as unavailable and a second show is refused. Refusals and changes of availability
// caused by the mode pass through mDeferred, so listeners hear of them from a Pump and not inside
// the call.
struct OfflineAds::Clip {
    Ref<GameObject> canvas;
    RewardedClipScreen screen;
    double elapsed = 0.0;
    bool started = false;
};

OfflineAds::OfflineAds(SceneRuntime& runtime, AdSettings settings, std::shared_ptr<ServiceScreens> screens)
    : mRuntime(runtime)
    , mSettings(std::move(settings))
    , mScreens(std::move(screens)) {}

OfflineAds::~OfflineAds() {
    // A clip left on screen (the facility replaced mid-clip) must not call back into a dead provider.
    if (mClip) {
        if (Button* close = mClip->screen.closeButton.Get()) {
            close->onClick.RemoveAllListeners();
        }
        if (GameObject* canvas = mClip->canvas.Get()) {
            CloseOverlay(*canvas);
        }
    }
}

void OfflineAds::Init(std::string_view appKey, AdUnit unit) {
    // Only ValidateIntegration looks at this; a missing key does not keep a clip from playing.
    mHasAppKey = !appKey.empty();
    if (unit == AdUnit::RewardedVideo) {
        mRewardedUnitReady = true;
    }
    Log::Write("ad mediation: initialised (offline rewarded clip)");
}

void OfflineAds::ValidateIntegration() {
    std::string problems;
    if (!mHasAppKey) {
        problems += " no application key;";
    }
    if (!mRewardedUnitReady) {
        problems += " the rewarded video unit is not initialised;";
    }
    if (mSettings.clipSeconds <= 0.0f) {
        problems += " the clip has no length;";
    }
    if (problems.empty()) {
        Log::Line("ad mediation: integration ok (mode ", ServiceModeName(mode()), ")");
    } else {
        // Each problem ends in a semicolon, and this drops the last one.
        problems.pop_back();
        Log::Line("ad mediation: integration problems:", problems);
    }
}

// The mode is a parameter so that ModeChanged can ask about the previous one. Failing counts as
// available: the failure appears only when a clip is asked for.
bool OfflineAds::AvailableIn(ServiceMode serviceMode) const {
    return serviceMode != ServiceMode::Unavailable && mRewardedUnitReady && !mClip;
}

bool OfflineAds::IsRewardedVideoAvailable() const {
    return AvailableIn(mode());
}

void OfflineAds::FailShow(int code, std::string description) {
    mDeferred.Later([this, error = AdError{code, std::move(description)}] { RaiseShowFailed(error); });
}

void OfflineAds::ShowRewardedVideo() {
    if (!mRewardedUnitReady) {
        FailShow(ad_error::kNotInitialised, "the rewarded video unit is not initialised");
        return;
    }
    if (mClip) {
        FailShow(ad_error::kAlreadyShowing, "a rewarded video is already showing");
        return;
    }
    if (mode() == ServiceMode::Unavailable) {
        FailShow(ad_error::kNoVideoAvailable, "no rewarded video is available");
        return;
    }
    if (mode() == ServiceMode::Failing) {
        FailShow(ad_error::kShowFailed, "the rewarded video could not be shown");
        return;
    }
    GameObject& canvas = MakeOverlayCanvas(mRuntime.scene, kCanvasName, kRewardedClipSortingOrder);
    auto clip = std::make_unique<Clip>();
    clip->canvas = &canvas;
    clip->screen = mScreens->BuildRewardedClip(canvas, mSettings.clipSeconds);
    if (Button* close = clip->screen.closeButton.Get()) {
        close->gameObject().name = kCloseButtonName;
        close->onClick.AddListener([this] { CloseEarly(); });
    }
    if (clip->screen.show) {
        clip->screen.show(0.0f, mSettings.clipSeconds);
    }
    // Set before the callbacks, so that a listener which asks for another clip gets
    // kAlreadyShowing.
    mClip = std::move(clip);
    RaiseAvailabilityChanged(false);
    RaiseOpened();
}

void OfflineAds::OnApplicationPause(bool paused) {
    mPaused = paused;
}

float OfflineAds::elapsedSeconds() const {
    return mClip ? static_cast<float>(mClip->elapsed) : 0.0f;
}

void OfflineAds::Pump() {
    mDeferred.RunDue();
    if (!mClip) {
        return;
    }
    if (!mClip->canvas) {
        CloseEarly();
        return;
    }
    if (mPaused) {
        return;
    }
    // The first frame only raises started. Its delta is left out, since it covers time from before
    // the clip began to count.
    if (!mClip->started) {
        mClip->started = true;
        RaiseStarted();
    } else {
        mClip->elapsed += mRuntime.time.unscaledDeltaTime();
    }
    if (!mClip) {
        return; // a callback closed it
    }
    const float length = mSettings.clipSeconds;
    if (mClip->screen.show) {
        mClip->screen.show(static_cast<float>(std::min<double>(mClip->elapsed, length)), length);
    }
    // The tolerance lets 180 frames of 1/60 s make 3 s despite rounding.
    if (mClip->elapsed + 1e-6 >= length) {
        Finish();
    }
}

void OfflineAds::Finish() {
    // The canvas and the clip both go before the first callback, so a listener can show the next
    // clip straight away.
    if (GameObject* canvas = mClip->canvas.Get()) {
        CloseOverlay(*canvas);
    }
    mClip.reset();
    RaiseEnded();
    RaiseRewarded(mSettings.placement);
    RaiseClosed();
    // A listener above may have started another clip or changed the mode, so availability is
    // worked out again instead of taken as true.
    RaiseAvailabilityChanged(IsRewardedVideoAvailable());
}

// Pump also comes here when the canvas has been destroyed elsewhere; the Ref then reads null and
// there is no overlay to close.
void OfflineAds::CloseEarly() {
    if (!mClip) {
        return;
    }
    if (GameObject* canvas = mClip->canvas.Get()) {
        CloseOverlay(*canvas);
    }
    mClip.reset();
    RaiseClosed();
    RaiseAvailabilityChanged(IsRewardedVideoAvailable());
}

void OfflineAds::ModeChanged(ServiceMode previous) {
    // Both answers use the same clip and unit, so only the mode can make them differ. Working to
    // Failing raises nothing, Working to Unavailable raises false, and while a clip plays both are
    // false.
    const bool before = AvailableIn(previous);
    const bool now = IsRewardedVideoAvailable();
    if (before != now) {
        mDeferred.Later([this, now] { RaiseAvailabilityChanged(now); });
    }
}

} // namespace engine::offline
