// engine/offline/overlay.cpp: overlay canvases.
#include "engine/offline/overlay.h"

#include "engine/ui.h"

namespace engine::offline {

GameObject& MakeOverlayCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject& canvas = scene.CreateObject(std::move(name));
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>().sortingOrder = sortingOrder;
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
