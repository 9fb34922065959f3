// services/Notifications.h: registers the remote-configuration defaults of the comeback notification and
// logs the values in force (defaults, or the override file's). The game schedules no notification itself;
// the values are there for the service's campaigns.
#pragma once

#include "engine/scene.h"

// A process-wide object: it registers the defaults once, when the first scene starts.
class Notifications final : public engine::Component {
public:
    static inline Notifications* Instance = nullptr;
    static constexpr const char* kMessageKey = "notification_message";
    static constexpr const char* kDaysKey = "notification_days";
    static constexpr const char* kDefaultMessage = "We miss you! come and play Spritzel.io!";
    static constexpr int kDefaultDays = 2;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
