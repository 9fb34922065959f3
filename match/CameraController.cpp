// match/CameraController.cpp: the two camera follows.
#include "match/CameraController.h"

#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"
#include "engine/tween.h"

#include "game/SavedProgress.h"

// Keeps a camera or any other object at a set distance from what it follows. Start measures that
// distance and LateUpdate adds it to the followed object's position. In the arena camera the saved
// playing key gates the follow and the distance may change in between, so the first values are
// kept apart for ResetToStart.
void CameraController::Start() {
    firstPos = transform().position();
    offset = player ? firstPos - player->transform().position() : glm::vec3(0.0f);
    firstOffset = offset;
}

void CameraController::LateUpdate() {
    // The key, not the match flag, decides: it turns on with the countdown, so the camera is already
    // behind the player when play begins.
    if (player && engine::PlayerPrefs::GetInt(keys::kPlaying) == 1) {
        transform().SetPosition(player->transform().position() + offset);
    }
}

void CameraController::ResetToStart() {
    transform().SetPosition(firstPos);
    offset = firstOffset;
}

// The step is added as given, so it must point toward the target. With a target of (0, 10, -10),
// an offset of (0, 9, -9) is 1.41 away and moves; at (0, 9.7, -9.7) it is 0.42 away and rests.
void CameraController::EaseOffsetToward(const glm::vec3& target, const glm::vec3& step) {
    if (glm::distance(offset, target) > 0.5f) {
        offset += step;
    }
}

void CameraController::ShowCloseUp(const glm::vec3& from, const glm::vec3& at) {
    transform().SetPosition(from);
    transform().LookAt(at);
}

void CameraController::Fields(engine::FieldWriter& out) const {
    out.Field("player", player);
    out.Field("offset", offset);
    out.Field("firstPos", firstPos);
    out.Field("firstOffset", firstOffset);
}

void CameraMovement::Start() {
    displacement = target ? transform().position() - target->transform().position() : glm::vec3(0.0f);
}

void CameraMovement::LateUpdate() {
    if (target) {
        transform().SetPosition(target->transform().position() + displacement);
    }
}

void CameraMovement::Fields(engine::FieldWriter& out) const {
    out.Field("target", target);
    out.Field("displacement", displacement);
}

void ExampleCameraShake::Start() {
    auto& tweens = runtime().Get<engine::Tweens>();
    // The two turns differ in length, 0.2 and 0.25, and the second starts later.
    tweens.RotateAround(gameObject(), engine::kUp, 1.0f, 0.2f).SetEase(engine::Ease::Shake).SetLoops(-1);
    tweens.RotateAround(gameObject(), engine::kRight, 1.0f, 0.25f)
        .SetEase(engine::Ease::Shake)
        .SetLoops(-1)
        .SetDelay(0.05f);
}
