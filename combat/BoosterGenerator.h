// combat/BoosterGenerator.h: drops a pickup every 5 seconds of play, alternating water range and speed,
// never more than two of a kind in the arena.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"

#include "game/MatchState.h"

#include <glm/glm.hpp>

#include <vector>

template <class Family>
class BoosterGeneratorT : public engine::Component {
public:
    const engine::Template* waterRangeBoosterPrefab = nullptr;
    const engine::Template* speedBoosterPrefab = nullptr;
    std::vector<glm::vec3> BoosterSpawnPoints;
    std::vector<glm::vec3> SpeedBoosterSpawnPoints;

    // Starts the 5-second ticks (a second call adds a second series).
    void BoosterGeneratorEngine();
    void GenerateBooster();
    void GenerateWaterBooster();
    void GenerateSpeedBooster();
    // Takes every pickup lying in the arena away, with its label.
    void ClearArena();
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;

private:
    void Drop(const engine::Template* prefab, const std::vector<glm::vec3>& points, const char* countKey,
              int& count);

    // The kind of the next tick: 1 speed, 0 water.
    int waterOrSpeed = 0;
    int spawnPointIndex = 0;
    MatchStateT<Family>* manager = nullptr;
    int id = 0;
    int waterBoosterCount = 0;
    int speedBoosterCount = 0;
};

class BoosterGenerator final : public BoosterGeneratorT<Family0> {};
class BoosterGenerator1 final : public BoosterGeneratorT<Family1> {};
class BoosterGenerator2 final : public BoosterGeneratorT<Family2> {};
