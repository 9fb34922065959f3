// services/AnalyticsControl.h: named analytics events ("sessionStarted", level views, and the match's
// own with their parameters), and the one attribution event each milestone level sends, with the level
// it stands for. A process-wide singleton.
#pragma once

#include "engine/scene.h"
#include "engine/services.h"

#include <string_view>

class AnalyticsControl final : public engine::Component {
public:
    static inline AnalyticsControl* Instance = nullptr;

    static void LogEvent(std::string_view eventname);
    static void LogEvent(std::string_view eventname, const engine::EventParams& params);
    // The attribution service's event for a milestone level (each has its own token, a setting).
    static void TrackMilestone(int level);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
