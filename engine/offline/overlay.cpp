// engine/offline/overlay.cpp: overlay canvases.
#include "engine/offline/overlay.h"

#include "engine/ui.h"

namespace engine::offline {

GameObject& MakeOverlayCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject& canvas = scene.CreateObject(std::move(name));
    canvas.AddComponent<RectTransform>();
    auto& surface = canvas.AddComponent<Canvas>();
    surface.sortingOrder = sortingOrder;
    // Like the game's own screens: the whole card fits whatever the window's shape.
    surface.screenMatchMode = ScreenMatchMode::Expand;
    scene.DontDestroyOnLoad(canvas);
    GameObject& blocker = CreateUiObject(canvas, "Blocker");
    blocker.GetComponent<RectTransform>()->Stretch();
    blocker.AddComponent<Image>().color = Color(0.0f);
    return canvas;
}

void CloseOverlay(GameObject& canvas) {
    canvas.SetActive(false);
    canvas.scene().Destroy(canvas);
}

} // namespace engine::offline
