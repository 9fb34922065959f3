// services/AdManager.cpp: requesting the second-chance video and hearing how it went.
#include "services/AdManager.h"

#include "engine/log.h"
#include "engine/services.h"

#include "services/GameSounds.h"
#include "services/ServiceSettings.h"

// Shows a rewarded video for the second chance and turns the mediation service's callbacks into
// game events. Start initialises the service and registers the callbacks; a request then
// subscribes a handler to RewardedAdCompleted, the rewarded callback raises that event, and the
// handler passes it on as CompleteRewardedAdForSecondChance. rewardedWatching goes up with the
// request and comes down on a reward, on a failed show or shortly after the video closes.
AdManager::AdManager()
    : ANDROID_YOUR_APP_KEY(ServiceSettings::Current().androidAppKey)
    , IOS_YOUR_APP_KEY(ServiceSettings::Current().iosAppKey) {}

void AdManager::Awake() {
    if (Instance && Instance != this) {
        // The first instance wins. Destroying the newcomer runs its OnDestroy, which leaves
        // Instance alone because it points at the other object.
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
    scene().DontDestroyOnLoad(gameObject());
}

void AdManager::Start() {
    engine::AdMediation& ads = runtime().Get<engine::Services>().ads();
    ads.Init(ANDROID_YOUR_APP_KEY, engine::AdUnit::RewardedVideo);
    rewardedWatching = false;
    secondChanceClicked = false;
    ads.ValidateIntegration();
    RegisterCallbacks();
}

// The callbacks that capture this would dangle after the component dies, so mRegistered records
// that OnDestroy has to clear them from the service.
void AdManager::RegisterCallbacks() {
    const auto say = [](const std::string& text) { engine::Log::Line(kLogPrefix, text); };
    engine::RewardedVideoCallbacks callbacks;
    callbacks.opened = [say] { say("I got RewardedVideoAdOpenedEvent"); };
    callbacks.closed = [this, say] {
        say("I got RewardedVideoAdClosedEvent");
        // Closing lowers the flag through a coroutine, 0.15 seconds later, while a reward or a
        // failed show lowers it at once.
        StartCoroutine(Wait(kClosedWaitSeconds));
    };
    callbacks.availabilityChanged = [](bool available) { (void)available; };
    callbacks.started = [say] { say("I got RewardedVideoAdStartedEvent"); };
    callbacks.ended = [say] { say("I got RewardedVideoAdEndedEvent"); };
    callbacks.rewarded = [this, say](const engine::AdPlacement& placement) {
        GameSounds::Of(runtime()).Play(Cue::Reward);
        // Subscribers run inside this call, so they still see rewardedWatching as true.
        RewardedAdCompleted.Raise(true);
        rewardedWatching = false;
        say("I got RewardedVideoAdClickedEvent, name =    " + placement.rewardName);
    };
    callbacks.showFailed = [this, say](const engine::AdError& error) {
        say("I got RewardedVideoAdShowFailedEvent, code :  " + std::to_string(error.code) +
            ", description : " + error.description);
        rewardedWatching = false;
    };
    runtime().Get<engine::Services>().ads().SetRewardedVideoCallbacks(std::move(callbacks));
    mRegistered = true;
}

void AdManager::OnDestroy() {
    if (Instance != this) {
        return;
    }
    Instance = nullptr;
    // A key can hold several subscriptions and Unsubscribe removes one per call, hence the loop.
    // The event is static and outlives this object, so a handler left behind would call into freed
    // memory.
    while (RewardedAdCompleted.SubscriptionCount(this) > 0) {
        RewardedAdCompleted.Unsubscribe(this);
    }
    if (mRegistered) {
        // Find rather than Get: the services may already be gone when the runtime is torn down.
        if (auto* services = runtime().Find<engine::Services>()) {
            services->ads().ClearRewardedVideoCallbacks();
        }
    }
}

void AdManager::ShowRewardedAdForSecondChance() {
    engine::AdMediation& ads = runtime().Get<engine::Services>().ads();
    // With no video ready the request ends here, before anything is subscribed or flagged.
    if (!ads.IsRewardedVideoAvailable()) {
        return;
    }
    RewardedAdCompleted.Subscribe(this,
                                  [this](bool completed) { OnCompleteRewardedForSecondChance(completed); });
    rewardedWatching = true;
    ads.ShowRewardedVideo();
}

void AdManager::OnCompleteRewardedForSecondChance(bool completed) {
    if (!completed) {
        return;
    }
    // Removes one subscription under this key; Raise walks a copy of the handlers, so
    // unsubscribing in the middle of it is fine.
    RewardedAdCompleted.Unsubscribe(this);
    if (CompleteRewardedAdForSecondChance.HasSubscribers()) {
        CompleteRewardedAdForSecondChance.Raise();
    }
}

engine::Routine AdManager::Wait(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    rewardedWatching = false;
}

void AdManager::OnApplicationPause(bool paused) {
    engine::Services& services = runtime().Get<engine::Services>();
    services.ads().OnApplicationPause(paused);
    if (paused) {
        return;
    }
    engine::AppEvents& appEvents = services.appEvents();
    if (appEvents.IsInitialized()) {
        appEvents.ActivateApp();
    } else {
        // Activation waits for initialisation to finish. The callback looks the services up again
        // instead of capturing the reference, which may no longer be valid by then.
        appEvents.Initialize([] {
            if (engine::Services* current = engine::Services::Current()) {
                current->appEvents().ActivateApp();
            }
        });
    }
}

void AdManager::Fields(engine::FieldWriter& out) const {
    out.Field("ANDROID_YOUR_APP_KEY", ANDROID_YOUR_APP_KEY);
    out.Field("IOS_YOUR_APP_KEY", IOS_YOUR_APP_KEY);
    out.Field("rewardedWatching", rewardedWatching);
    out.Field("secondChanceClicked", secondChanceClicked);
}
