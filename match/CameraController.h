// match/CameraController.h: the arena camera's follow: it keeps a fixed offset from the player while the
// match runs, and the match controller eases that offset up and back as the player grows.
//
// CameraMovement is the plain follow at a fixed displacement for any other camera or object.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"

#include <glm/glm.hpp>

class CameraController final : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;
    // Camera position minus player position, applied every frame while following.
    glm::vec3 offset{0.0f};
    glm::vec3 firstPos{0.0f};
    glm::vec3 firstOffset{0.0f};

    // Back where the match starts: the first position and the first offset.
    void ResetToStart();
    // One easing step of the offset toward `target`, until it is within half a unit.
    void EaseOffsetToward(const glm::vec3& target, const glm::vec3& step);
    // Madness pulls the camera back by `factor`, and its end brings it in by the same.
    void PullBack(float factor) { offset *= factor; }
    void BringIn(float factor) { offset /= factor; }
    // The win close-up: the camera stands at `from` and looks at `at`.
    void ShowCloseUp(const glm::vec3& from, const glm::vec3& at);

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    // After every Update, so the camera sees where the player ended up this frame.
    void LateUpdate() override;
};

class CameraMovement final : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    glm::vec3 displacement{0.0f};

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void LateUpdate() override;
};

// Shakes whatever carries it: two endless tweened turns with a shaking ease, about the up and the right axis.
class ExampleCameraShake final : public engine::Component {
protected:
    void Start() override;
};
