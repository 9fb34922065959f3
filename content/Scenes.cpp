// content/Scenes.cpp: the scene registry.
#include "content/Scenes.h"

#include "engine/log.h"

#include "content/ArenaData.h"
#include "content/ArenaScene.h"
#include "content/Assets.h"
#include "content/DemoScene.h"
#include "content/GalleryScene.h"
#include "content/MainMenuScene.h"
#include "content/ServicesDemo.h"
#include "game/LevelProgression.h"

namespace content {

namespace {

// Reads and checks the arena's file; a bad file names file, field and problem in the log and the runtime
// falls back to the menu.
bool BuildArena(engine::Scene& scene, int level) {
    const ArenaLoad load = LoadArena(AssetsDir() / "arenas", level);
    if (!load.arena) {
        for (const std::string& error : load.errors) {
            engine::Log::Write(error);
        }
        return false;
    }
    return BuildArenaScene(scene, *load.arena);
}

} // namespace

void RegisterScenes(engine::SceneRuntime& runtime) {
    runtime.RegisterScene(kMainMenuScene, "MainMenu", BuildMainMenuScene);
    for (int level = 1; level <= kArenaCount; ++level) {
        runtime.RegisterScene(level, "Arena" + std::to_string(level),
                              [level](engine::Scene& scene) { return BuildArena(scene, level); });
    }
    runtime.RegisterScene(kDemoScene, "Demo", BuildDemoScene);
    runtime.RegisterScene(kGalleryScene, "Gallery", BuildGalleryScene);
    runtime.RegisterScene(kServicesDemoScene, "ServicesDemo", BuildServicesDemo);
}

} // namespace content
