// combat/ScreenLabel.cpp: following world objects with canvas labels.
#include "combat/ScreenLabel.h"

#include "engine/math.h"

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
    SetNamePanelName(panel, name);
    engine::Transform& nameNode = root.GetChild(0).GetChild(0);
    if (nameNode.childCount() > 0) {
        if (auto* image = nameNode.GetChild(0).gameObject().GetComponent<engine::Image>()) {
            image->sprite = flag;
        }
    }
}

void SetNamePanelName(engine::GameObject& panel, const std::string& name) {
    engine::Transform& root = panel.transform();
    if (root.childCount() == 0 || root.GetChild(0).childCount() == 0) {
        return;
    }
    if (auto* text = root.GetChild(0).GetChild(0).gameObject().GetComponent<engine::Text>()) {
        text->text = name;
    }
}

engine::GameObject* NamePlate::Create(engine::Scene& scene, const engine::Template* prefab,
                                      const glm::vec3& at) {
    placement.Find(scene);
    if (!prefab) {
        return nullptr;
    }
    engine::GameObject& panel = scene.Instantiate(*prefab, at, engine::kIdentity);
    if (engine::GameObject* names = scene.FindWithTag("emptyForNames")) {
        panel.transform().SetParent(&names->transform(), false);
    }
    return &panel;
}

void NamePlate::Follow(const engine::Scene& scene, engine::GameObject* panel, const glm::vec3& fighter,
                       int height) {
    if (!panel) {
        return;
    }
    placement.mainCamera = engine::Camera::main(scene);
    placement.Place(*panel, fighter + glm::vec3(0.0f, static_cast<float>(height), 0.0f));
}

NamePanelView ReadNamePanel(const engine::GameObject& panel) {
    NamePanelView view;
    const engine::Transform& root = panel.transform();
    if (root.childCount() == 0 || root.GetChild(0).childCount() == 0) {
        return view;
    }
    const engine::Transform& nameNode = root.GetChild(0).GetChild(0);
    if (const auto* text = nameNode.gameObject().GetComponent<engine::Text>()) {
        view.name = text->text;
    }
    if (nameNode.childCount() > 0) {
        if (const auto* image = nameNode.GetChild(0).gameObject().GetComponent<engine::Image>()) {
            view.flag = image->sprite;
        }
    }
    return view;
}

std::string FlagCountry(const engine::Sprite& flag) {
    if (!flag) {
        return {};
    }
    constexpr std::string_view kPrefix = "flag.";
    const std::string& name = flag.name();
    return name.compare(0, kPrefix.size(), kPrefix) == 0 ? name.substr(kPrefix.size()) : name;
}
