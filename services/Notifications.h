// services/Notifications.h: registers the remote-configuration defaults of the comeback notification. The
// game schedules no notification itself; the defaults are there for the service's campaigns.
#pragma once

#include "engine/scene.h"

class Notifications final : public engine::Component {
public:
    static constexpr const char* kMessageKey = "notification_message";
    static constexpr const char* kDaysKey = "notification_days";
    static constexpr const char* kDefaultMessage = "We miss you! come and play Spritzel.io!";
    static constexpr int kDefaultDays = 2;

protected:
    void Start() override;
};
