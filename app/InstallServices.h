// app/InstallServices.h: the program's services: the settings (services.json in the data directory) and
// the offline providers, installed into the runtime before the first scene opens.
#pragma once

#include "engine/scene_runtime.h"
#include "engine/services.h"

#include <filesystem>
#include <memory>
#include <optional>

struct ServiceSettings;

// `storeFile` is the preference store's SQLite file (the leaderboards keep their table there; empty keeps
// them in memory). `look` draws the rewarded clip and the leaderboards screen (null: the plain look).
// `settings` (a replay's) takes the place of the data directory's services.json.
void InstallServices(engine::SceneRuntime& runtime, const std::optional<std::filesystem::path>& dataDir,
                     const std::filesystem::path& storeFile, std::shared_ptr<engine::ServiceScreens> look,
                     const ServiceSettings* settings = nullptr);
