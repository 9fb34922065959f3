// bots/FieldOfView.cpp: the player's sight and the shared sight cone.
#include "bots/FieldOfView.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics.h"
#include "engine/render.h"

#include "combat/Shoot.h"

namespace {
// Holds the cone test that both kinds of sight use, and the player's own scan. Start fetches the
// camera and the gun, then starts the coroutine that calls FindVisibleTargets. A scan takes its
// radius from the gun, queries the sphere, and for each collider narrows the camera, ignores the
// fighter, or lists it and widens the camera.
constexpr float kWideViewDegrees = 80.0f;
constexpr float kNormalViewDegrees = 60.0f;
} // namespace

namespace sight {

// Compares the angle between the forward axis and the direction to the point with half the
// opening: at 90 degrees, a point 44 degrees off passes and one 46 degrees off fails. Distance
// plays no part here; the callers limit it with their sphere query.
bool InCone(const engine::Transform& eye, const glm::vec3& point, float viewAngleDegrees) {
    const glm::vec3 toPoint = engine::Normalized(point - eye.position());
    return engine::Angle(eye.forward(), toPoint) < viewAngleDegrees * 0.5f;
}

} // namespace sight

template <class Family>
void FieldOfViewT<Family>::Start() {
    mainCam = engine::Camera::main(scene());
    mGun = GetComponent<ShootT<Family>>();
    dontMoveToThatDirectionBool = false;
    mHits.reserve(sight::kMostInSight);
    visibleTargets.reserve(sight::kMostInSight);
    StartCoroutine(FindTargetsWithDelay(sight::kScanPeriodSeconds));
}

template <class Family>
engine::Routine FieldOfViewT<Family>::FindTargetsWithDelay(float delay) {
    return sight::ScanOnSchedule(*this, delay);
}

template <class Family>
void FieldOfViewT<Family>::FindVisibleTargets() {
    // Read again before every query, so a change in the gun's reach takes effect at the next scan.
    if (mGun) {
        viewRadius = mGun->BulletDestroyDistanceWithBoost;
    }
    visibleTargets.clear();
    dontMoveToThatDirectionBool = false;
    runtime().template Get<engine::PhysicsWorld>().OverlapSphere(transform().position(), viewRadius,
                                                                 targetMask, mHits);
    for (engine::Collider* collider : mHits) {
        engine::GameObject& fighter = collider->gameObject();
        if (!sight::InCone(transform(), fighter.transform().position(), viewAngle)) {
            if (mainCam) {
                mainCam->fieldOfView = kNormalViewDegrees;
            }
            continue;
        }
        // The player's own collider passes the cone test, because its position is the eye's, and
        // is dropped here by its tag. An opponent already on screen leaves the camera as it is, so
        // a widened view does not snap back merely because the opponent has come into the picture.
        if (fighter.CompareTag("player") || OnScreen(fighter)) {
            continue;
        }
        visibleTargets.emplace_back(&fighter);
        if (mainCam) {
            mainCam->fieldOfView = kWideViewDegrees;
        }
        engine::Log::Write("oHAAAAAAAAAAaa");
    }
}

template <class Family>
bool FieldOfViewT<Family>::OnScreen(const engine::GameObject& object) const {
    // Without a camera everyone counts as off screen, so opponents in the cone are still listed.
    if (!mainCam) {
        return false;
    }
    const glm::vec3 screen = mainCam->WorldToScreenPoint(object.transform().position());
    // The depth test is needed because a point behind the camera can still project to x and y
    // inside the picture. The object's position alone decides, not its outline.
    return screen.z > 0.0f && screen.x > 0.0f && screen.x < static_cast<float>(mainCam->pixelWidth()) &&
           screen.y > 0.0f && screen.y < static_cast<float>(mainCam->pixelHeight());
}

template <class Family>
void FieldOfViewT<Family>::Fields(engine::FieldWriter& out) const {
    out.Field("viewRadius", viewRadius);
    out.Field("viewAngle", viewAngle);
    out.Field("targetMask", targetMask);
    out.Field("visibleTargets", visibleTargets);
    out.Field("dontMoveToThatDirectionBool", dontMoveToThatDirectionBool);
    out.Field("mainCam", mainCam);
}

template class FieldOfViewT<Family0>;
template class FieldOfViewT<Family1>;
template class FieldOfViewT<Family2>;
