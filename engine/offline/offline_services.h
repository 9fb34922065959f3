// engine/offline/offline_services.h: the offline providers as a set, and their settings.
//
// What each does is told in its own header: offline_ads.h (the rewarded clip), offline_game_services.h
// (leaderboards in the SQLite store), event_log.h (analytics, attribution and app events as JSON lines),
// offline_remote_config.h (defaults and the override file); the URL opener and the vibration are the
// platform's own where it has them (engine/platform.h: the browser's), else engine/sdl/sdl_device.h's
// (SDL_OpenURL, gamepad rumble).
// The providers that touch the disk share one background worker.
#pragma once

#include "engine/offline/offline_ads.h"
#include "engine/services.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace engine::offline {

inline constexpr const char* kEventLogFileName = "analytics.jsonl";
inline constexpr const char* kRemoteConfigFileName = "remote-config.json";

struct OfflineSettings {
    // Where the event log and the remote-config override file are; none keeps nothing.
    std::optional<std::filesystem::path> dataDir;
    // The program's SQLite store file, for the leaderboards' table; empty keeps them in memory.
    std::filesystem::path storeFile;
    AdSettings ads;
    uintmax_t eventLogRotateBytes = 1024 * 1024;
    int eventLogKeptFiles = 3;
    // Each provider's mode at start, by ServiceKind.
    std::array<ServiceMode, kServiceKindCount> modes{};
};

// Fills every null entry of `providers` with its offline provider (each in its mode from `settings`).
// `screens` null: the plain look.
void CompleteWithOffline(ServiceProviders& providers, SceneRuntime& runtime, const OfflineSettings& settings,
                         std::shared_ptr<ServiceScreens> screens);

} // namespace engine::offline
