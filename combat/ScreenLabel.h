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

#include <vector>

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
    // The canvas-local point of `worldPoint` and its distance from the camera; false when the cameras or
    // the canvas are missing or the point is behind the camera.
    bool Project(const glm::vec3& worldPoint, glm::vec2& local, float& distance) const;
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

// Where a name panel's visible plate (its first child) stands this frame, in canvas units: written by
// NamePlate::Follow, read by the NamePlateStack that settles overlaps.
class NamePlateFit final : public engine::Component {
public:
    bool onScreen = false;
    bool covered = false; // a nearer plate overlaps it: it stays hidden
    float distance = 0.0f;
    glm::vec2 center{0.0f};
    glm::vec2 halfSize{0.0f};
};

// Settles the plates of one folder once per frame: nearest first, a plate that overlaps a nearer shown one
// is hidden. It works on the positions of the frame before, which the eye cannot tell apart.
class NamePlateStack final : public engine::Component {
protected:
    void Update() override;

private:
    // Reused every frame, so a steady frame allocates nothing here.
    std::vector<NamePlateFit*> mPlates;
};

// A fighter's name panel: made from its template inside the "emptyForNames" folder, and kept `height`
// units above the fighter on screen, through whichever camera is main at the time. The panel itself stands
// at that anchor; its visible plate sits just above the fighter's head as the camera sees it, smaller the
// farther the fighter is, always wholly on screen and below the top bar, and hidden while the fighter is
// off screen (the edge arrows point there) or a nearer fighter's plate would overlap it.
class NamePlate {
public:
    // The plate's height above the head, and the band of sizes it takes with distance.
    static constexpr float kLift = 14.0f;
    static constexpr float kNearDistance = 40.0f; // full size at this distance or nearer
    static constexpr float kSmallest = 0.55f;
    static constexpr float kTopReserve = 250.0f; // canvas units kept clear under the top edge
    static constexpr float kEdgeMargin = 12.0f;
    // The head's height above the fighter's origin, per unit of its scale.
    static constexpr float kHeadPerScale = 1.15f;

    // Finds the canvas and the UI camera, and makes the panel when there is a template.
    engine::GameObject* Create(engine::Scene& scene, const engine::Template* prefab, const glm::vec3& at);
    void Follow(const engine::Scene& scene, engine::GameObject* panel, const glm::vec3& fighter, int height);
    // As above, and fits the visible plate over the fighter's head.
    void Follow(const engine::Scene& scene, engine::GameObject* panel, const engine::Transform& fighter,
                int height);

private:
    void FitPlate(engine::GameObject& panel, const engine::Transform& fighter);

    ScreenLabelPlacement placement;
};
