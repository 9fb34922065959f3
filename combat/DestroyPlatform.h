// combat/DestroyPlatform.h: one floor tile of a platforms arena. Once its timer is started it warns
// (colour, the bots' patrol points withdrawn, off the walkable layer, the path mesh rebuilt) three seconds
// before `destroyTime`, sinks from `destroyTime` at 2 units a second, and is removed 5 seconds later.
// From the warning on, pickups entering its volume are destroyed. Every step happens only while the fight
// runs: a step that falls due outside it is lost with all later ones, except that the sinking pauses and
// resumes with the fight.
//
// The tile's volume is a trigger on a child object (PlatformVolume), on a layer that meets pickups, so
// that the tile itself can leave the floor layer at the warning and still catch them.
#pragma once

#include "engine/routine.h"
#include "engine/scene.h"

namespace engine {
class Animator;
} // namespace engine

class DestroyPlatform final : public engine::Component {
public:
    int destroyIndex = 0;
    int destroyTime = 15;

    // Starts the tile's timer. The arena calls it on every tile when play begins.
    void StartTime();
    // The warning step, scheduled under this name by StartTime.
    void CleanAreaBeforeDestroy();
    // Stops the tile's timed routines, if the fight is running.
    void StopCos();
    // From the tile's volume: an object entered it.
    void VolumeEntered(engine::GameObject& other);

    bool falling() const { return fallBool; }
    bool destroysBoosters() const { return destroyBoostersOnIt; }

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine FallPlat();
    engine::Routine DestroyPlat();
    static bool Playing();

    engine::Ref<engine::Animator> anim;
    bool fallBool = false;
    bool destroyBoostersOnIt = false;
};

// The trigger volume over a tile: hands what enters it to the tile's DestroyPlatform on its parent.
class PlatformVolume final : public engine::Component {
protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
