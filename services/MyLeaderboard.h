// services/MyLeaderboard.h: sign-in to the game-services platform, the two leaderboards (the player's
// lifetime knock-outs, the classic level just won) and the device's history of runs shown beside them. A
// process-wide singleton.
#pragma once

#include "engine/scene.h"

#include <cstdint>
#include <string>
#include <string_view>

class MyLeaderboard final : public engine::Component {
public:
    static inline MyLeaderboard* Instance = nullptr;

    // The leaderboards' identifiers (settings).
    static const std::string& KillsLeaderboardId();
    static const std::string& LevelsLeaderboardId();

    // Signs the player in; logs "Login Sucess" (kept as given) or "Login failed".
    static void AuthenticateToGamePlay();
    // Reports `score` to `leaderboardID` when the player is signed in; otherwise drops it. Logs "Update Score
    // Success" or "Update Score Fail".
    static void ReportScore(int64_t score, std::string_view leaderboardID);
    // Keeps a finished match in the run history, signed in or not.
    static void RecordRun(int level, std::string_view mode, int kills);
    static void ShowLeaderboard();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
