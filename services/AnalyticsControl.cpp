// services/AnalyticsControl.cpp: named events and milestone attribution events.
#include "services/AnalyticsControl.h"

#include "engine/services.h"

#include "services/ServiceSettings.h"

// Sends named analytics events and milestone attribution events through the current engine
// services. The component itself only keeps one persistent instance and logs the session start;
// the static calls never touch Instance and drop their event when no services exist.
void AnalyticsControl::Awake() {
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
    scene().DontDestroyOnLoad(gameObject());
}

void AnalyticsControl::Start() {
    LogEvent("sessionStarted");
}

void AnalyticsControl::OnDestroy() {
    if (Instance == this) {
        // A duplicate destroyed in Awake also comes through here and must not clear the survivor's
        // pointer.
        Instance = nullptr;
    }
}

void AnalyticsControl::LogEvent(std::string_view eventname) {
    LogEvent(eventname, {});
}

void AnalyticsControl::LogEvent(std::string_view eventname, const engine::EventParams& params) {
    if (engine::Services* services = engine::Services::Current()) {
        services->analytics().LogEvent(eventname, params);
    }
}

void AnalyticsControl::TrackMilestone(int level) {
    const auto& tokens = ServiceSettings::Current().milestoneTokens;
    const auto found = tokens.find(level);
    // Levels without a token in the settings are not milestones and send nothing.
    if (found == tokens.end()) {
        return;
    }
    if (engine::Services* services = engine::Services::Current()) {
        // The token alone is opaque to whoever reads the log; the level says which milestone it was.
        services->attribution().TrackEvent(found->second, {{"level", int64_t{level}}});
    }
}
