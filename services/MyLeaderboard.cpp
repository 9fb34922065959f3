// services/MyLeaderboard.cpp: sign-in and score reports.
#include "services/MyLeaderboard.h"

#include "engine/log.h"
#include "engine/services.h"

#include "services/ServiceSettings.h"

// Signs the player in to the platform's game services and passes on scores, run records and
// requests for the leaderboards screen. Awake keeps one persistent instance and declares both
// boards, then Start signs in. The other calls are static and look the services up each time, so
// they work without an instance and do nothing, or log a failed login, when there are no services.
const std::string& MyLeaderboard::KillsLeaderboardId() {
    return ServiceSettings::Current().killsLeaderboardId;
}

const std::string& MyLeaderboard::LevelsLeaderboardId() {
    return ServiceSettings::Current().levelsLeaderboardId;
}

void MyLeaderboard::Awake() {
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
    scene().DontDestroyOnLoad(gameObject());
    // The titles the leaderboards screen shows, as a platform's console would hold them.
    engine::GameServices& platform = runtime().Get<engine::Services>().gameServices();
    // The identifiers come from the settings; the titles are fixed here.
    platform.DeclareLeaderboard({KillsLeaderboardId(), "Knock-outs"});
    platform.DeclareLeaderboard({LevelsLeaderboardId(), "Highest level won"});
}

void MyLeaderboard::Start() {
    AuthenticateToGamePlay();
}

void MyLeaderboard::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void MyLeaderboard::AuthenticateToGamePlay() {
    engine::Services* services = engine::Services::Current();
    if (!services) {
        engine::Log::Write("Login failed");
        return;
    }
    // The result arrives through the callback, which captures nothing and so does not depend on
    // this component's lifetime.
    services->gameServices().Authenticate(
        [](bool success) { engine::Log::Write(success ? "Login Sucess" : "Login failed"); });
}

void MyLeaderboard::ReportScore(int64_t score, std::string_view leaderboardID) {
    engine::Services* services = engine::Services::Current();
    // Scores are not queued: one reported before sign-in has succeeded is lost.
    if (!services || !services->gameServices().IsAuthenticated()) {
        return;
    }
    services->gameServices().ReportScore(score, leaderboardID, [](bool success) {
        engine::Log::Write(success ? "Update Score Success" : "Update Score Fail");
    });
}

void MyLeaderboard::RecordRun(int level, std::string_view mode, int kills) {
    if (engine::Services* services = engine::Services::Current()) {
        // No sign-in check here, unlike ReportScore. The mode is copied into a string because the
        // view may not outlive the call.
        services->gameServices().RecordRun({level, std::string(mode), kills});
    }
}

void MyLeaderboard::ShowLeaderboard() {
    if (engine::Services* services = engine::Services::Current()) {
        services->gameServices().ShowLeaderboards();
    }
}
