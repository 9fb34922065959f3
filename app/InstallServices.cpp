// app/InstallServices.cpp: settings to providers.
#include "app/InstallServices.h"

#include "engine/offline/offline_services.h"

#include "services/ServiceSettings.h"

// Picks the service settings (the given ones first, then the data directory's file, then
// defaults), copies what the offline providers need, lets them fill the provider set and installs
// the result in the runtime. Given settings win even when there is a data directory.
void InstallServices(engine::SceneRuntime& runtime, const std::optional<std::filesystem::path>& dataDir,
                     const std::filesystem::path& storeFile, std::shared_ptr<engine::ServiceScreens> look,
                     const ServiceSettings* given) {
    ServiceSettings settings = given     ? *given
                               : dataDir ? ServiceSettings::Load(*dataDir / ServiceSettings::kFileName)
                                         : ServiceSettings{};

    engine::offline::OfflineSettings offline;
    offline.dataDir = dataDir;
    offline.storeFile = storeFile;
    offline.ads.clipSeconds = settings.rewardedClipSeconds;
    offline.ads.placement.rewardName = settings.rewardName;
    offline.modes = settings.switches;

    engine::ServiceProviders providers;
    engine::offline::CompleteWithOffline(providers, runtime, offline, std::move(look));
    // Moves the settings away, so each read of them has to come before this line.
    ServiceSettings::Use(std::move(settings));
    runtime.Install(std::make_unique<engine::Services>(runtime, std::move(providers)));
}
