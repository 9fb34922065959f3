// services/Notifications.cpp: the two defaults.
#include "services/Notifications.h"

#include "engine/log.h"
#include "engine/services.h"

void Notifications::Awake() {
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
    scene().DontDestroyOnLoad(gameObject());
}

void Notifications::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void Notifications::Start() {
    engine::RemoteConfig& config = runtime().Get<engine::Services>().remoteConfig();
    config.SetDefaults({
        {kMessageKey, std::string(kDefaultMessage)},
        {kDaysKey, int64_t{kDefaultDays}},
    });
    // The platform's notification service schedules the reminder from these; the log is where an operator
    // sees which values a build runs with (a desktop has no such service).
    engine::Log::Line("comeback notification: \"", config.GetString(kMessageKey), "\" after ",
                      config.GetInt(kDaysKey), " days");
}
