// services/Notifications.cpp: the two defaults.
#include "services/Notifications.h"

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
    runtime().Get<engine::Services>().remoteConfig().SetDefaults({
        {kMessageKey, std::string(kDefaultMessage)},
        {kDaysKey, int64_t{kDefaultDays}},
    });
}
