// combat/WaterSplashes.cpp: bursts of spray where water lands.
#include "combat/WaterSplashes.h"

#include "engine/math.h"

#include <algorithm>
#include <cmath>

namespace {
// A fresh fighter's scale: its fall splashes particlesPerFall, a bigger one more.
constexpr float kFreshScale = 3.0f;
// The spray off a hit leans this much up from straight back along the drop's flight.
constexpr float kHitLift = 0.8f;
} // namespace

WaterSplashes* WaterSplashes::In(const engine::Scene& scene) {
    engine::GameObject* holder = scene.Find(kObjectName);
    return holder ? holder->GetComponent<WaterSplashes>() : nullptr;
}

void WaterSplashes::Hit(const glm::vec3& point, const glm::vec3& flight) {
    engine::ParticleSystem* burst = hitBurst.Get();
    if (!burst) {
        return;
    }
    const glm::vec3 back = glm::length(flight) > 1e-4f ? -glm::normalize(flight) : glm::vec3(0.0f);
    const glm::vec3 spray = engine::Normalized(back + glm::vec3(0.0f, kHitLift, 0.0f));
    // The burst's cone points along its object's up axis.
    burst->transform().SetPositionAndRotation(point, glm::quat(engine::kUp, spray));
    burst->Emit(particlesPerHit);
}

void WaterSplashes::Follow(engine::GameObject& fighter) {
    const auto same = [&fighter](const Faller& faller) { return faller.fighter.Get() == &fighter; };
    if (std::any_of(mFallers.begin(), mFallers.end(), same)) {
        return;
    }
    const auto free =
        std::find_if(mFallers.begin(), mFallers.end(), [](const Faller& faller) { return !faller.fighter; });
    if (free != mFallers.end()) {
        *free = Faller{&fighter, false};
    }
}

int WaterSplashes::following() const {
    return static_cast<int>(std::count_if(mFallers.begin(), mFallers.end(), [](const Faller& faller) {
        return faller.fighter && !faller.splashed;
    }));
}

// After the frame's routines, which take a fallen fighter out of the scene: it is still where it was then.
void WaterSplashes::LateUpdate() {
    for (Faller& faller : mFallers) {
        engine::GameObject* fighter = faller.fighter.Get();
        if (!fighter) {
            faller = {};
            continue;
        }
        const bool inScene = fighter->activeInHierarchy();
        const engine::Transform& body = fighter->transform();
        const glm::vec3 at = body.position();
        if (!faller.splashed && (!inScene || at.y <= seaLevel)) {
            SeaSplash({at.x, seaLevel, at.z}, std::abs(body.localScale().x) / kFreshScale);
            faller.splashed = true;
        }
        if (!inScene) {
            faller = {};
        }
    }
}

void WaterSplashes::SeaSplash(const glm::vec3& point, float size) {
    engine::ParticleSystem* burst = seaBurst.Get();
    if (!burst) {
        return;
    }
    burst->transform().SetPosition(point);
    const float grown = std::clamp(size, 1.0f, 3.0f);
    const int count = static_cast<int>(std::lround(static_cast<float>(particlesPerFall) * grown));
    // A spout straight up, then a wide crown round it, both from the one system.
    burst->shape = engine::ParticleShape::Cone;
    burst->coneAngle = 10.0f;
    burst->shapeRadius = 0.4f * grown;
    burst->startSpeed = glm::vec2(12.0f, 20.0f) * std::sqrt(grown);
    burst->Emit(count / 2);
    burst->shape = engine::ParticleShape::Hemisphere;
    burst->shapeRadius = 1.0f * grown;
    burst->startSpeed = glm::vec2(3.0f, 8.0f) * std::sqrt(grown);
    burst->Emit(count - count / 2);
}

void WaterSplashes::Fields(engine::FieldWriter& out) const {
    out.Field("seaLevel", seaLevel);
    out.Field("particlesPerHit", particlesPerHit);
    out.Field("particlesPerFall", particlesPerFall);
    out.Field("following", following());
}
