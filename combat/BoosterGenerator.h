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
    // At load, once the templates are set: makes `perKind` pickups of each kind and their labels ahead
    // (engine/scene.h, BeginMadeAhead), so that a drop only puts the next one to use, as new; a match
    // that outlasts them builds the later ones at the drop.
    void MakePickupsAhead(int perKind);
    // How many pickups of each kind a match that lasts `matchSeconds` can drop at most.
    static constexpr int MostDropsPerKind(float matchSeconds);
    void Fields(engine::FieldWriter& out) const override;

protected:
    void Start() override;

private:
    // Pickups of one kind made ahead, each with its label, handed out in the order they were made.
    struct MadeAhead {
        std::vector<engine::Ref<engine::GameObject>> pickups;
        std::vector<engine::Ref<engine::GameObject>> labels;
        size_t next = 0;
    };
    void MakeAhead(const engine::Template* prefab, int count, engine::Transform& holder, MadeAhead& stock);
    // The next pickup made ahead, put to use at the root and active; null once they are all used.
    engine::GameObject* TakeMadeAhead(MadeAhead& stock);
    void Drop(const engine::Template* prefab, const std::vector<glm::vec3>& points, const char* countKey,
              int& count, MadeAhead& stock);

    // The kind of the next tick: 1 speed, 0 water.
    int waterOrSpeed = 0;
    int spawnPointIndex = 0;
    MatchStateT<Family>* manager = nullptr;
    int id = 0;
    int waterBoosterCount = 0;
    int speedBoosterCount = 0;
    MadeAhead mWaterAhead;
    MadeAhead mSpeedAhead;
    int mLabelsAhead = 0;
};

template <class Family>
constexpr int BoosterGeneratorT<Family>::MostDropsPerKind(float matchSeconds) {
    // The kinds take turns at each 5-second tick: one kind drops at most every second tick.
    return static_cast<int>(matchSeconds / 10.0f) + 1;
}

class BoosterGenerator final : public BoosterGeneratorT<Family0> {};
class BoosterGenerator1 final : public BoosterGeneratorT<Family1> {};
class BoosterGenerator2 final : public BoosterGeneratorT<Family2> {};
