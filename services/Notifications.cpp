// services/Notifications.cpp: the two defaults.
#include "services/Notifications.h"

#include "engine/services.h"

void Notifications::Start() {
    runtime().Get<engine::Services>().remoteConfig().SetDefaults({
        {kMessageKey, std::string(kDefaultMessage)},
        {kDaysKey, int64_t{kDefaultDays}},
    });
}
