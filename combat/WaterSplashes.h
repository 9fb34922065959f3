// combat/WaterSplashes.h: what water looks like where it lands: a little burst where a drop hits a
// fighter, and a big one where a knocked-out fighter meets the sea.
//
// Looks only. Two long-lived particle systems, one per kind, are moved to each splash and emit a few
// particles there: nothing is created per hit, no body joins the physics, and the particles draw their
// randomness from their own streams, so a match plays and replays exactly as it would without them.
//
//   if (WaterSplashes* splashes = WaterSplashes::In(scene())) splashes->Hit(point, flight);
//   splashes->Follow(fighter);  // a fighter off the arena: its splash comes where it meets the sea
#pragma once

#include "engine/object.h"
#include "engine/render.h"
#include "engine/scene.h"

#include <glm/glm.hpp>

#include <array>

class WaterSplashes final : public engine::Component {
public:
    // The scene's splashes are on the object of this name.
    static constexpr const char* kObjectName = "WaterSplashes";
    // Fighters followed down at once: a full lobby and the player.
    static constexpr int kMostFallers = 16;

    engine::Ref<engine::ParticleSystem> hitBurst;
    engine::Ref<engine::ParticleSystem> seaBurst;
    float seaLevel = 0.0f;
    int particlesPerHit = 5;
    // For a fighter of scale 3 (a fresh one); a bigger one splashes more, up to the system's limit.
    int particlesPerFall = 70;

    // The scene's splashes, or null where the scene has none.
    static WaterSplashes* In(const engine::Scene& scene);

    // A drop flying along `flight` hit a fighter at `point`: the spray flies back and up.
    void Hit(const glm::vec3& point, const glm::vec3& flight);
    // A fighter that has gone over the edge: it splashes once, where it reaches the sea, or under the
    // point where it leaves the scene before that. Following one already followed changes nothing.
    void Follow(engine::GameObject& fighter);

    int following() const;

    void Fields(engine::FieldWriter& out) const override;

protected:
    void LateUpdate() override;

private:
    void SeaSplash(const glm::vec3& point, float size);

    struct Faller {
        engine::Ref<engine::GameObject> fighter;
        // Kept until it leaves the scene, so that it is not followed and splashed again meanwhile.
        bool splashed = false;
    };
    std::array<Faller, kMostFallers> mFallers;
};
