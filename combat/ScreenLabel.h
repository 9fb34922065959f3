// combat/ScreenLabel.h: a label on the in-match canvas that follows a world object: name panels over the
// fighters and the labels over pickups.
//
// The point 'object position + (0, height, 0)' goes to the screen through the main camera, then to a local
// point of the canvas rectangle as the "UICamera" camera sees it, and the label takes that local position
// with depth 0. Name panels and labels sit under full-canvas containers, so canvas-local is their local.
#pragma once

#include "engine/object.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include <glm/glm.hpp>

struct ScreenLabelPlacement {
    engine::Ref<engine::RectTransform> MainCanvas;
    engine::Ref<engine::Camera> UICam;
    engine::Ref<engine::Camera> mainCamera;
    glm::vec3 screenPos{0.0f};
    glm::vec2 localPos{0.0f};

    // Finds the canvas (tag "canvas"), the camera of the object named "UICamera" and the main camera.
    void Find(const engine::Scene& scene);
    // Moves `label` over `worldPoint`; leaves it where it is if the cameras or the canvas are missing.
    void Place(engine::GameObject& label, const glm::vec3& worldPoint);
};

// A name panel's parts: its first child's first child carries the name text, and that node's first child
// the flag image. Missing parts are skipped.
void SetNamePanel(engine::GameObject& panel, const std::string& name, const engine::Sprite& flag);

// Only the name of a name panel (the flag stays as it is).
void SetNamePanelName(engine::GameObject& panel, const std::string& name);

// What a name panel shows, read back from its parts (empty where a part is missing).
struct NamePanelView {
    std::string name;
    engine::Sprite flag;
};
NamePanelView ReadNamePanel(const engine::GameObject& panel);
// The country of a flag picture ("flag.<country>"); empty for no flag.
std::string FlagCountry(const engine::Sprite& flag);

// A fighter that carries a name panel, whatever its family: tools read the panel through this.
class NamePlateCarrier {
public:
    virtual const engine::GameObject* NamePlateObject() const = 0;

protected:
    ~NamePlateCarrier() = default;
};

// A fighter's name panel: made from its template inside the "emptyForNames" folder, and kept `height`
// units above the fighter on screen, through whichever camera is main at the time.
class NamePlate {
public:
    // Finds the canvas and the UI camera, and makes the panel when there is a template.
    engine::GameObject* Create(engine::Scene& scene, const engine::Template* prefab, const glm::vec3& at);
    void Follow(const engine::Scene& scene, engine::GameObject* panel, const glm::vec3& fighter, int height);

private:
    ScreenLabelPlacement placement;
};
