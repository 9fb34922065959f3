// engine/services.h: the outside services the game reaches through the platform (rewarded videos, sign-in and
// leaderboards, analytics, attribution events, remote configuration, an app-events SDK, a URL and mail
// opener, a vibration bridge) and the Services facility that holds one provider of each.
//
// Sections: Modes · Provider · Ad mediation · Game services · Analytics and attribution ·
//           Remote configuration · App events · URL opener · Vibration bridge · Screens · Services.
//
// Threads and time. Every call is made on the main thread and every callback comes back on it. A result
// that a real service would send later is delivered at the start of a later frame (the facility's
// BeginFrame hook, before input and Update), never from inside the call that asked for it, unless the
// section says otherwise. A provider never throws, never blocks a frame and never holds the game up: disk
// work runs on a background thread, and a service that is absent or failing answers "no" through the same
// callbacks a working one uses.
//
// Modes. Each provider has a mode, set by the program from its settings and by tests at any time:
//   Working      the service does its job.
//   Unavailable  the service is not there: availability queries answer no, nothing is shown, every
//                operation fails (through its callback where it has one).
//   Failing      the service is there but every operation fails, as with a broken connection.
// Switching a mode never loses what a provider already stored.
//
// Ownership. Services owns its providers. A callback handed to a provider is kept until it has been called
// (one-shot results) or replaced (the rewarded-video callbacks); a component that registers callbacks
// capturing itself clears them in OnDestroy.
//
// Installing and finding. The program installs one Services per runtime before the first scene opens:
//
//   runtime.Install(std::make_unique<engine::Services>(runtime, std::move(providers)));
//
// Null entries of ServiceProviders are filled with the offline providers (engine/offline), as is every
// entry when a component's runtime().Get<Services>() finds none installed (tests). Code without a
// component at hand (a class-wide entry point of the game) finds the facility with Services::Current().
//
// Screens. The offline providers show the rewarded clip and the leaderboards on overlay canvases drawn
// above every other canvas. What those screens look like is a ServiceScreens given by the program (the
// game's own look); without one, a plain look of engine/offline is used. The provider, not the look, owns
// the behaviour: timing, callbacks, the close buttons and their names.
#pragma once

#include "engine/object.h"
#include "engine/scene_runtime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Button;
class GameObject;

// ------------------------------------------------------------------------------------------------ Modes

enum class ServiceMode : uint8_t { Working, Unavailable, Failing };

enum class ServiceKind : uint8_t {
    Ads,
    GameServices,
    Analytics,
    Attribution,
    RemoteConfig,
    AppEvents,
    UrlOpener,
    Vibration,
    Count
};
inline constexpr size_t kServiceKindCount = static_cast<size_t>(ServiceKind::Count);

// The names settings use: "ads", "gameServices", "analytics", "attribution", "remoteConfig", "appEvents",
// "urlOpener", "vibration"; and "working", "unavailable", "failing".
std::string_view ServiceKindName(ServiceKind kind);
std::optional<ServiceKind> ParseServiceKind(std::string_view name);
std::string_view ServiceModeName(ServiceMode mode);
std::optional<ServiceMode> ParseServiceMode(std::string_view name);

// --------------------------------------------------------------------------------------------- Provider

class ServiceProvider {
public:
    virtual ~ServiceProvider() = default;

    ServiceMode mode() const { return mMode; }
    bool working() const { return mMode == ServiceMode::Working; }
    void SetMode(ServiceMode mode);

    // Main thread, once per frame, from the facility: delivers the results that are due.
    virtual void Pump() {}
    // Waits for the provider's background work and delivers every result already due (tests, shutdown).
    virtual void Flush() { Pump(); }

protected:
    virtual void ModeChanged(ServiceMode previous) { (void)previous; }

private:
    ServiceMode mMode = ServiceMode::Working;
};

// ---------------------------------------------------------------------------------------- Ad mediation

enum class AdUnit : uint8_t { RewardedVideo, Interstitial, Banner };

// Where a rewarded video was shown and what it gives.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

struct AdError {
    int code = 0;
    std::string description;
};

// The error codes a rewarded video's show-failed callback carries.
namespace ad_error {
inline constexpr int kNotInitialised = 1001;
inline constexpr int kNoVideoAvailable = 1002;
inline constexpr int kAlreadyShowing = 1003;
inline constexpr int kShowFailed = 1004;
} // namespace ad_error

// What a rewarded video reports while it runs. Any of them may be empty.
struct RewardedVideoCallbacks {
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(bool available)> availabilityChanged;
    std::function<void()> started;
    std::function<void()> ended;
    std::function<void(const AdPlacement& placement)> rewarded;
    std::function<void(const AdError& error)> showFailed;
};

// Rewarded videos. Init once with the application key (which identifies the app to the service; it is an
// identifier, not a secret, but providers do not log it), then ValidateIntegration, then register the
// callbacks. ShowRewardedVideo only after IsRewardedVideoAvailable answered yes; a show that cannot
// happen reports showFailed. The order of the callbacks of one video is the provider's (the offline
// provider documents its own); a video either fails to show (showFailed only) or opens and ends with
// closed, with or without rewarded before it.
class AdMediation : public ServiceProvider {
public:
    virtual void Init(std::string_view appKey, AdUnit unit) = 0;
    // A diagnostic of the service's own set-up, written to the log.
    virtual void ValidateIntegration() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    // The application's pause state (focus lost or minimised: true).
    virtual void OnApplicationPause(bool paused) = 0;

    void SetRewardedVideoCallbacks(RewardedVideoCallbacks callbacks) { mCallbacks = std::move(callbacks); }
    void ClearRewardedVideoCallbacks() { mCallbacks = RewardedVideoCallbacks{}; }

protected:
    // Providers raise through these: each calls a copy, so a callback may replace the callbacks.
    void RaiseOpened() const { Call(mCallbacks.opened); }
    void RaiseClosed() const { Call(mCallbacks.closed); }
    void RaiseAvailabilityChanged(bool available) const { Call(mCallbacks.availabilityChanged, available); }
    void RaiseStarted() const { Call(mCallbacks.started); }
    void RaiseEnded() const { Call(mCallbacks.ended); }
    void RaiseRewarded(const AdPlacement& placement) const { Call(mCallbacks.rewarded, placement); }
    void RaiseShowFailed(const AdError& error) const { Call(mCallbacks.showFailed, error); }

private:
    template <class Fn, class... Args>
    static void Call(const Fn& callback, const Args&... args) {
        if (callback) {
            const Fn copy = callback;
            copy(args...);
        }
    }
    RewardedVideoCallbacks mCallbacks;
};

// ----------------------------------------------------------------------------------------- Game services

struct LeaderboardInfo {
    std::string id;
    std::string title; // shown on the leaderboards screen
};

// One finished run (a match) of this device's player.
struct RunRecord {
    int64_t level = 1; // 1 or more
    std::string mode;  // the game's name for the kind of run ("classic"), at most 32 bytes
    int64_t kills = 0; // 0 or more
};

// Sign-in and leaderboards. Scores are 64-bit; a leaderboard keeps each player's best. Reports made while
// not signed in fail.
class GameServices : public ServiceProvider {
public:
    using ResultCallback = std::function<void(bool success)>;

    virtual void Authenticate(ResultCallback done) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void ReportScore(int64_t score, std::string_view leaderboardId, ResultCallback done) = 0;
    // Names a leaderboard for the leaderboards screen, as a platform's developer console does; the screen
    // lists declared leaderboards in the order declared, then any others that hold a score.
    virtual void DeclareLeaderboard(LeaderboardInfo info) = 0;
    // Opens the screen of all leaderboards (does nothing but log while unavailable or failing).
    virtual void ShowLeaderboards() = 0;

    // How many of the best runs the leaderboards screen lists.
    static constexpr size_t kRunHistoryLength = 10;
    // Keeps a finished run on this device, signed in or not: the run history is the player's own, and a
    // platform's leaderboards know nothing of it. A record out of its ranges is logged and dropped.
    virtual void RecordRun(RunRecord run) = 0;
};

// ------------------------------------------------------------------------------ Analytics and attribution

// An event's parameters: a few named numbers or texts ("level": 12, "mode": "classic").
using EventValue = std::variant<int64_t, double, std::string>;
using EventParams = std::map<std::string, EventValue, std::less<>>;

// Named events, with or without parameters. Failures are logged, never reported to the game.
class Analytics : public ServiceProvider {
public:
    virtual void LogEvent(std::string_view name, const EventParams& params) = 0;
    void LogEvent(std::string_view name) { LogEvent(name, {}); }
};

// The attribution service: one event, identified by its token; its parameters say what it stands for.
class Attribution : public ServiceProvider {
public:
    virtual void TrackEvent(std::string_view token, const EventParams& params) = 0;
    void TrackEvent(std::string_view token) { TrackEvent(token, {}); }
};

// ---------------------------------------------------------------------------------- Remote configuration

using RemoteValue = std::variant<bool, int64_t, double, std::string>;
using RemoteDefaults = std::map<std::string, RemoteValue, std::less<>>;

// Parameters answered from the service, falling back to the registered defaults. A value is answered with
// the type of its default; an override of another type is not used.
class RemoteConfig : public ServiceProvider {
public:
    // Adds to (or replaces among) the defaults registered before.
    virtual void SetDefaults(const RemoteDefaults& defaults) = 0;
    // The value in force, or nothing for a key without a default.
    virtual std::optional<RemoteValue> GetValue(std::string_view key) const = 0;

    // Conversions for keys of a known type: a key without a default, or of another type, reads "", 0,
    // 0.0 or false (an integer reads as a double too).
    std::string GetString(std::string_view key) const;
    int64_t GetInt(std::string_view key) const;
    double GetDouble(std::string_view key) const;
    bool GetBool(std::string_view key) const;
};

// ------------------------------------------------------------------------------------------- App events

// A social network's app-events SDK: initialised once, then told each time the app comes to the front.
// onInitialized runs only when initialisation succeeds.
class AppEvents : public ServiceProvider {
public:
    virtual bool IsInitialized() const = 0;
    virtual void Initialize(std::function<void()> onInitialized) = 0;
    virtual void ActivateApp() = 0;
};

// ------------------------------------------------------------------------------------------- URL opener

// Hands a web address or a mailto: link to the system. Returns at once whether the system took it; a
// failure is logged, never shown. Providers log what they open, so never pass a URL carrying a secret.
class UrlOpener : public ServiceProvider {
public:
    virtual bool OpenUrl(std::string_view url) = 0;
};

// ------------------------------------------------------------------------------------- Vibration bridge

// One short vibration: strength 1..255 (clamped), length in milliseconds (at least 1).
class VibrationBridge : public ServiceProvider {
public:
    static constexpr int kMinStrength = 1;
    static constexpr int kMaxStrength = 255;

    virtual void Vibrate(int strength, int lengthMilliseconds) = 0;

protected:
    // For every backend's Vibrate: brings the strength into range and the length to at least 1 ms, and
    // says (in the log) why nothing plays when the switch is not working; true when the backend plays.
    bool ReadyToPlay(int& strength, int& lengthMilliseconds) const;
};

// ---------------------------------------------------------------------------------------------- Screens

// The rewarded clip as the look built it. `show` runs every frame while the clip plays, with the seconds
// played and the clip's length (it should only touch its widgets when what they show changes).
struct RewardedClipScreen {
    Ref<Button> closeButton;
    std::function<void(float elapsedSeconds, float lengthSeconds)> show;
};

// One line of the leaderboards screen.
struct LeaderboardRow {
    std::string id;
    std::string title;                // the declared title, or the id
    std::optional<int64_t> bestScore; // none before the first report
    std::string achievedAt;           // local time of the best score, "YYYY-MM-DD HH:MM", or ""
};

// One line of the run history: the best runs first (highest level, then most knock-outs, then latest).
struct RunRow {
    std::string playedAt; // local time, "YYYY-MM-DD HH:MM"
    int64_t level = 1;
    std::string mode;
    int64_t kills = 0;
};

// How the offline providers' screens look. Each Build fills `canvas` (a full-screen canvas the provider
// made, sorted above everything) and returns the close button; the provider names it and binds it.
class ServiceScreens {
public:
    virtual ~ServiceScreens() = default;
    virtual RewardedClipScreen BuildRewardedClip(GameObject& canvas, float lengthSeconds) = 0;
    virtual Ref<Button> BuildLeaderboards(GameObject& canvas, std::span<const LeaderboardRow> rows,
                                          std::span<const RunRow> runs) = 0;
};

// --------------------------------------------------------------------------------------------- Services

struct ServiceProviders {
    std::unique_ptr<AdMediation> ads;
    std::unique_ptr<GameServices> gameServices;
    std::unique_ptr<Analytics> analytics;
    std::unique_ptr<Attribution> attribution;
    std::unique_ptr<RemoteConfig> remoteConfig;
    std::unique_ptr<AppEvents> appEvents;
    std::unique_ptr<UrlOpener> urlOpener;
    std::unique_ptr<VibrationBridge> vibration;
};

class Services final : public Facility, public FrameHooks {
public:
    // Results are delivered before input (order 0) and everything else in the frame.
    static constexpr int kHookOrder = -100;

    // Every provider offline, keeping nothing on disk (what Get<Services>() makes).
    explicit Services(SceneRuntime& runtime);
    // The given providers; null entries become offline ones keeping nothing on disk.
    Services(SceneRuntime& runtime, ServiceProviders providers);
    ~Services() override;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The most recently made Services still alive, or null.
    static Services* Current();

    AdMediation& ads() const { return *mProviders.ads; }
    GameServices& gameServices() const { return *mProviders.gameServices; }
    Analytics& analytics() const { return *mProviders.analytics; }
    Attribution& attribution() const { return *mProviders.attribution; }
    RemoteConfig& remoteConfig() const { return *mProviders.remoteConfig; }
    AppEvents& appEvents() const { return *mProviders.appEvents; }
    UrlOpener& urlOpener() const { return *mProviders.urlOpener; }
    VibrationBridge& vibration() const { return *mProviders.vibration; }

    ServiceProvider& provider(ServiceKind kind) const;
    void SetMode(ServiceKind kind, ServiceMode mode) { provider(kind).SetMode(mode); }
    ServiceMode mode(ServiceKind kind) const { return provider(kind).mode(); }

    // Every provider's Flush: background work finished, due results delivered.
    void Flush();

private:
    void BeginFrame() override;

    SceneRuntime& mRuntime;
    ServiceProviders mProviders;
    std::array<ServiceProvider*, kServiceKindCount> mByKind{};
};

} // namespace engine
