// match/GameManager2.cpp: the platform arenas' controller: its registration with the tiles and SetPoints.
#include "match/GameManager2.h"

#include "engine/navigation.h"

#include "bots/RandomMovement.h"
#include "match/Fighters.h"

namespace {
constexpr size_t kPointsPerTile = 5;
}

void GameManager2::Awake() {
    GameManagerT<Family2>::Awake();
    // A second controller destroys itself in the base wake-up; only the one that stays speaks to the tiles.
    if (GameManagerT<Family2>::Instance == this) {
        PlatformMatch::Instance = this;
    }
}

void GameManager2::OnDestroy() {
    if (PlatformMatch::Instance == this) {
        PlatformMatch::Instance = nullptr;
    }
    GameManagerT<Family2>::OnDestroy();
}

void GameManager2::SetPoints(int destroyIndex) {
    (void)destroyIndex; // every warning withdraws the last five, whichever tile gives it
    tempList.clear();
    if (enemyPoints2.size() > kPointsPerTile) {
        tempList.assign(enemyPoints2.begin(),
                        enemyPoints2.end() - static_cast<std::ptrdiff_t>(kPointsPerTile));
    }
    enemyPoints2 = tempList;
    // The bots' wander lists are the controller's own list, so it empties with them.
    for (engine::Ref<engine::GameObject>& point : enemyPoints) {
        point = nullptr;
    }
    for (const engine::Ref<engine::GameObject>& bot : bots) {
        if (auto* movement = fighters::On<RandomMovementT<Family2>>(bot)) {
            movement->ClearPoints();
        }
        if (auto* patrol = fighters::On<engine::Patrol>(bot)) {
            for (engine::Ref<engine::GameObject>& target : patrol->targets) {
                target = nullptr;
            }
            patrol->targets = enemyPoints2;
        }
    }
}

void GameManager2::Fields(engine::FieldWriter& out) const {
    GameManagerT<Family2>::Fields(out);
    out.Field("enemyPoints2", enemyPoints2);
    out.Field("tempList", tempList);
}
