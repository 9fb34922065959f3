// engine/services.cpp: the Services facility, provider modes and the remote-configuration conversions.
#include "engine/services.h"

#include "engine/assert.h"
#include "engine/log.h"
#include "engine/offline/offline_services.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

// Keeps one provider for each service kind and drives them together. Construction fills the gaps
// in the given providers with offline ones, builds a table indexed by kind and registers with the
// scene runtime, whose BeginFrame hook then pumps the whole table. The name tables here and that
// table are indexed by enum value, so their order must match the enums. The RemoteConfig getters
// turn a stored variant into a plain type, falling back to an empty or zero value.
constexpr std::array<std::string_view, kServiceKindCount> kKindNames = {
    "ads", "gameServices", "analytics", "attribution", "remoteConfig", "appEvents", "urlOpener", "vibration"};
constexpr std::array<std::string_view, 3> kModeNames = {"working", "unavailable", "failing"};

// Newest last; tests may hold several runtimes at once.
std::vector<Services*> gLive;

} // namespace

// Clamps through the references, so the caller's values change even when the answer is false: a
// length of 0 becomes 1.
bool VibrationBridge::ReadyToPlay(int& strength, int& lengthMilliseconds) const {
    strength = std::clamp(strength, kMinStrength, kMaxStrength);
    lengthMilliseconds = std::max(lengthMilliseconds, 1);
    if (mode() == ServiceMode::Working) {
        return true;
    }
    Log::Line("vibration: strength ", strength, " for ", lengthMilliseconds, " ms not played: ",
              mode() == ServiceMode::Unavailable ? "no vibration here" : "the vibration failed");
    return false;
}

std::string_view ServiceKindName(ServiceKind kind) {
    const auto index = static_cast<size_t>(kind);
    return index < kKindNames.size() ? kKindNames[index] : std::string_view("unknown");
}

// Matches exactly, including case. The "unknown" that ServiceKindName returns for a bad value does
// not parse back.
std::optional<ServiceKind> ParseServiceKind(std::string_view name) {
    for (size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name) {
            return static_cast<ServiceKind>(i);
        }
    }
    return std::nullopt;
}

std::string_view ServiceModeName(ServiceMode mode) {
    const auto index = static_cast<size_t>(mode);
    return index < kModeNames.size() ? kModeNames[index] : std::string_view("unknown");
}

std::optional<ServiceMode> ParseServiceMode(std::string_view name) {
    for (size_t i = 0; i < kModeNames.size(); ++i) {
        if (kModeNames[i] == name) {
            return static_cast<ServiceMode>(i);
        }
    }
    return std::nullopt;
}

// ------------------------------------------------------------------------------------------ Provider

void ServiceProvider::SetMode(ServiceMode mode) {
    if (mode == mMode) {
        return;
    }
    // mMode is updated before ModeChanged runs, so the handler sees the new mode in place and gets
    // the old one as its argument. Setting the same mode again does not call it.
    const ServiceMode previous = mMode;
    mMode = mode;
    ModeChanged(previous);
}

// ------------------------------------------------------------------------------ Remote configuration

std::string RemoteConfig::GetString(std::string_view key) const {
    const auto value = GetValue(key);
    // The pointer refers into the local value, so the text is copied out on return. A missing key
    // and a value of another type both give an empty string.
    const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    return text ? *text : std::string();
}

// Does not convert: a value stored as a double reads as 0 here.
int64_t RemoteConfig::GetInt(std::string_view key) const {
    const auto value = GetValue(key);
    const auto* number = value ? std::get_if<int64_t>(&*value) : nullptr;
    return number ? *number : 0;
}

double RemoteConfig::GetDouble(std::string_view key) const {
    const auto value = GetValue(key);
    if (!value) {
        return 0.0;
    }
    if (const auto* number = std::get_if<double>(&*value)) {
        return *number;
    }
    // Whole numbers are accepted too, so a stored 3 reads as 3.0.
    if (const auto* whole = std::get_if<int64_t>(&*value)) {
        return static_cast<double>(*whole);
    }
    return 0.0;
}

// A stored number is not treated as a flag; an integer 1 reads as false.
bool RemoteConfig::GetBool(std::string_view key) const {
    const auto value = GetValue(key);
    const auto* flag = value ? std::get_if<bool>(&*value) : nullptr;
    return flag && *flag;
}

// ------------------------------------------------------------------------------------------ Services

Services::Services(SceneRuntime& runtime)
    : Services(runtime, ServiceProviders{}) {}

Services::Services(SceneRuntime& runtime, ServiceProviders providers)
    : mRuntime(runtime)
    , mProviders(std::move(providers)) {
    // Must precede the table below, whose raw pointers are dereferenced elsewhere without a null
    // check.
    offline::CompleteWithOffline(mProviders, runtime, offline::OfflineSettings{}, nullptr);
    mByKind = {mProviders.ads.get(),         mProviders.gameServices.get(), mProviders.analytics.get(),
               mProviders.attribution.get(), mProviders.remoteConfig.get(), mProviders.appEvents.get(),
               mProviders.urlOpener.get(),   mProviders.vibration.get()};
    // Registered once the table is complete, since BeginFrame walks it.
    mRuntime.AddHooks(*this, kHookOrder);
    gLive.push_back(this);
}

Services::~Services() {
    mRuntime.RemoveHooks(*this);
    // Erases by address, so instances may be destroyed in any order.
    std::erase(gLive, this);
}

// With A created before B this returns B, and A again once B is gone.
Services* Services::Current() {
    return gLive.empty() ? nullptr : gLive.back();
}

// The provider stays owned by this object, so the reference must not outlive it.
ServiceProvider& Services::provider(ServiceKind kind) const {
    const auto index = static_cast<size_t>(kind);
    ENGINE_ASSERT(index < mByKind.size(), "service kind out of range");
    return *mByKind[index];
}

void Services::Flush() {
    for (ServiceProvider* provider : mByKind) {
        provider->Flush();
    }
}

void Services::BeginFrame() {
    for (ServiceProvider* provider : mByKind) {
        provider->Pump();
    }
}

} // namespace engine
