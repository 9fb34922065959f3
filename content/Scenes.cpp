// content/Scenes.cpp: the scene registry.
#include "content/Scenes.h"

#include "content/DemoScene.h"
#include "content/GalleryScene.h"
#include "content/ServicesDemo.h"

namespace content {

namespace {
// The main menu until the menu screens exist: its camera and the menu root.
bool BuildMainMenu(engine::Scene& scene) {
    scene.CreateObject("Main Camera").tag = "MainCamera";
    scene.CreateObject("MainMenu").tag = "menu";
    return true;
}
} // namespace

void RegisterScenes(engine::SceneRuntime& runtime) {
    runtime.RegisterScene(kMainMenuScene, "MainMenu", BuildMainMenu);
    runtime.RegisterScene(kDemoScene, "Demo", BuildDemoScene);
    runtime.RegisterScene(kGalleryScene, "Gallery", BuildGalleryScene);
    runtime.RegisterScene(kServicesDemoScene, "ServicesDemo", BuildServicesDemo);
}

} // namespace content
