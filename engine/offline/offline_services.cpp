// engine/offline/offline_services.cpp: making the offline set.
#include "engine/offline/offline_services.h"

#include "engine/offline/event_log.h"
#include "engine/offline/offline_game_services.h"
#include "engine/offline/offline_remote_config.h"
#include "engine/offline/plain_screens.h"
#include "engine/offline/worker.h"
#include "engine/platform.h"
#include "engine/sdl/sdl_device.h"

namespace engine::offline {

namespace {

// Completes a set of providers: Fill makes a provider only for a null slot and then sets its
// starting mode, so one the caller supplied keeps its own object and mode. CompleteWithOffline
// runs Fill once per slot, passing a maker that is called at once or not at all. The makers share
// one screens object, one Worker and one EventSink, the last two built when a maker first asks for
// them.
template <class Provider, class Make>
void Fill(std::unique_ptr<Provider>& slot, ServiceKind kind, const OfflineSettings& settings, Make&& make) {
    if (!slot) {
        slot = make();
        slot->SetMode(settings.modes[static_cast<size_t>(kind)]);
    }
}

} // namespace

void CompleteWithOffline(ServiceProviders& providers, SceneRuntime& runtime, const OfflineSettings& settings,
                         std::shared_ptr<ServiceScreens> screens) {
    // Settled before any Fill, because the ads and the game services are both handed this same
    // object.
    if (!screens) {
        screens = std::make_shared<PlainScreens>();
    }
    std::shared_ptr<Worker> worker;
    // Makes the worker on the first call and returns the same one afterwards. If the game services
    // and all three users of the event sink were supplied by the caller, no worker is made.
    const auto sharedWorker = [&] {
        if (!worker) {
            worker = std::make_shared<Worker>();
        }
        return worker;
    };
    std::shared_ptr<EventSink> sink;
    // Analytics, attribution and app events all write through this one sink rather than each
    // opening the log file for itself.
    const auto sharedSink = [&] {
        if (!sink) {
            EventLogSettings log;
            if (settings.dataDir) {
                log.file = *settings.dataDir / kEventLogFileName;
            }
            log.rotateBytes = settings.eventLogRotateBytes;
            log.keptFiles = settings.eventLogKeptFiles;
            sink = std::make_shared<EventSink>(sharedWorker(), std::move(log));
        }
        return sink;
    };

    Fill(providers.ads, ServiceKind::Ads, settings,
         [&] { return std::make_unique<OfflineAds>(runtime, settings.ads, screens); });
    Fill(providers.gameServices, ServiceKind::GameServices, settings, [&] {
        return std::make_unique<OfflineGameServices>(runtime, settings.storeFile, sharedWorker(), screens);
    });
    Fill(providers.analytics, ServiceKind::Analytics, settings,
         [&] { return std::make_unique<OfflineAnalytics>(sharedSink()); });
    Fill(providers.attribution, ServiceKind::Attribution, settings,
         [&] { return std::make_unique<OfflineAttribution>(sharedSink()); });
    // Without a data directory the path is empty, which the OfflineRemoteConfig constructor takes
    // as no file to read.
    Fill(providers.remoteConfig, ServiceKind::RemoteConfig, settings, [&] {
        return std::make_unique<OfflineRemoteConfig>(
            settings.dataDir ? *settings.dataDir / kRemoteConfigFileName : std::filesystem::path());
    });
    Fill(providers.appEvents, ServiceKind::AppEvents, settings,
         [&] { return std::make_unique<OfflineAppEvents>(sharedSink()); });
    const Platform& platform = CurrentPlatform();
    // The return type is spelled out because the two branches return different unique_ptr types,
    // which a lambda cannot deduce. The platform's maker wins when it is set.
    Fill(providers.urlOpener, ServiceKind::UrlOpener, settings, [&]() -> std::unique_ptr<UrlOpener> {
        if (platform.makeUrlOpener) {
            return platform.makeUrlOpener();
        }
        return std::make_unique<sdl::SdlUrlOpener>();
    });
    Fill(providers.vibration, ServiceKind::Vibration, settings, [&]() -> std::unique_ptr<VibrationBridge> {
        if (platform.makeVibration) {
            return platform.makeVibration();
        }
        return std::make_unique<sdl::SdlVibration>();
    });
}

} // namespace engine::offline
