// bots/FieldOfView.h: the player's sight, and the sight cone and scan schedule it shares with the bots'.
//
// Every 0.2 s the player's sight looks for opponents within its water reach and inside a cone around its
// facing; one that is off screen widens the main camera to 80 degrees so the player can see it coming.
// A collider outside the cone narrows the view back to 60. Each collider of a scan may change the view,
// so the last one in the query's order decides, and a scan that finds nobody in reach leaves it alone.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/scene_runtime.h"

#include "game/Family.h"

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class Collider;
} // namespace engine

template <class Family>
class ShootT;

namespace sight {

inline constexpr float kScanPeriodSeconds = 0.2f;
// More fighters than any lobby holds: a scan's lists, sized for it at start, never grow in play.
inline constexpr size_t kMostInSight = 16;

// Whether `point` lies inside the cone of full opening `viewAngleDegrees` around `eye`'s forward axis.
// Strictly below half the angle: a fighter exactly on the edge is not seen. Height differences count.
// The eye's own position counts as inside.
bool InCone(const engine::Transform& eye, const glm::vec3& point, float viewAngleDegrees);

// Runs `sight.FindVisibleTargets()` every `periodSeconds` of game time, the first a period from now. The
// scans keep to whole periods from the first, so frames that do not divide the period never make them
// drift later.
template <class Sight>
engine::Routine ScanOnSchedule(Sight& sight, float periodSeconds) {
    const engine::Time& time = sight.runtime().time;
    double due = time.timeAsDouble();
    for (;;) {
        due += periodSeconds;
        co_await engine::WaitForSeconds(static_cast<float>(due - time.timeAsDouble()));
        sight.FindVisibleTargets();
    }
}

} // namespace sight

template <class Family>
class FieldOfViewT : public engine::Component {
public:
    // Overwritten at every scan with the player's water reach (kept when the player carries no gun).
    float viewRadius = 24.0f;
    // Full opening angle of the cone in degrees.
    float viewAngle = 90.0f;
    // The layers whose colliders count as fighters.
    uint32_t targetMask = 0;
    // The latest scan's off-screen opponents; no other component reads it.
    std::vector<engine::Ref<engine::GameObject>> visibleTargets;
    // Cleared at start and at every scan and never set: the player's sight only steers the camera.
    bool dontMoveToThatDirectionBool = false;
    engine::Ref<engine::Camera> mainCam;

    void FindVisibleTargets();
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;

private:
    engine::Routine FindTargetsWithDelay(float delay);
    bool OnScreen(const engine::GameObject& object) const;

    engine::Ref<ShootT<Family>> mGun;
    std::vector<engine::Collider*> mHits;
};

class FieldOfView final : public FieldOfViewT<Family0> {};
class FieldOfView1 final : public FieldOfViewT<Family1> {};
class FieldOfView2 final : public FieldOfViewT<Family2> {};
