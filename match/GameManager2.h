// match/GameManager2.h: the match controller of the arenas whose floors fall away. It is the plain
// controller with the platform family's rules (match/MatchRules.h) plus the ordered patrol list the tiles
// shorten as they warn.
#pragma once

#include "game/PlatformMatch.h"
#include "match/GameManager.h"

class GameManager2 final : public GameManagerT<Family2>, public PlatformMatch {
public:
    // The bots' patrol points, ordered so that the last five lie on the tile that falls next.
    std::vector<engine::Ref<engine::GameObject>> enemyPoints2;
    // Scratch list of SetPoints.
    std::vector<engine::Ref<engine::GameObject>> tempList;

    bool IsPlaying() const override { return playing; }
    // Takes the last five points out of play and hands what is left to every bot's patrol. The wander
    // lists the bots drew from are emptied (their entries cleared, their lengths kept): from now on the
    // patrol list is the only one that counts.
    void SetPoints(int destroyIndex) override;

    void Fields(engine::FieldWriter& out) const override;

protected:
    void Awake() override;
    void OnDestroy() override;
};
