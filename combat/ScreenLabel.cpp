// combat/ScreenLabel.cpp: following world objects with canvas labels.
#include "combat/ScreenLabel.h"

void ScreenLabelPlacement::Find(const engine::Scene& scene) {
    if (engine::GameObject* canvas = scene.FindWithTag("canvas")) {
        MainCanvas = canvas->GetComponent<engine::RectTransform>();
    }
    if (engine::GameObject* uiCamera = scene.Find("UICamera")) {
        UICam = uiCamera->GetComponent<engine::Camera>();
    }
    mainCamera = engine::Camera::main(scene);
}

void ScreenLabelPlacement::Place(engine::GameObject& label, const glm::vec3& worldPoint) {
    if (!MainCanvas || !mainCamera) {
        return;
    }
    screenPos = mainCamera->WorldToScreenPoint(worldPoint);
    engine::ScreenPointToLocalPointInRectangle(*MainCanvas, glm::vec2(screenPos), UICam.Get(), localPos);
    label.transform().SetLocalPosition(glm::vec3(localPos.x, localPos.y, 0.0f));
}

void SetNamePanel(engine::GameObject& panel, const std::string& name, const engine::Sprite& flag) {
    engine::Transform& root = panel.transform();
    if (root.childCount() == 0 || root.GetChild(0).childCount() == 0) {
        return;
    }
    engine::Transform& nameNode = root.GetChild(0).GetChild(0);
    if (auto* text = nameNode.gameObject().GetComponent<engine::Text>()) {
        text->text = name;
    }
    if (nameNode.childCount() > 0) {
        if (auto* image = nameNode.GetChild(0).gameObject().GetComponent<engine::Image>()) {
            image->sprite = flag;
        }
    }
}
