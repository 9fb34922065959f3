// match/KnockOuts.h: a bot off the arena is knocked out. It is booked to whoever last hit it (the
// player, another bot or nobody), its killer grows, and a knock-out by the player freezes the match for
// the short growth animation (the kill freeze), unless madness is on. Every fighter on its way down is
// handed to the scene's splashes, which splash it into the sea.
#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include <string>

template <class Family>
class GameManagerT;
class WaterSplashes;

// A credit key's value as a bot slot, or -1 when it names nobody (empty, unreadable; "333" is out of range).
int CreditedSlot(const std::string& value);

template <class Family>
class KnockOuts {
public:
    explicit KnockOuts(GameManagerT<Family>& match)
        : match(match) {
        line.reserve(kLineRoom);
    }

    // One knock-out per frame, lowest slot first; the rest wait for the next frames. Every fighter already
    // below the fall height is first pulled down harder, so it drops rather than floats.
    void ScanBotFalls();
    bool Freezing() const { return freezes > 0; }

private:
    using Fighter = engine::Ref<engine::GameObject>;

    void PullFallers();
    void KnockOut(int slot);
    void CreditPlayer(int victimKills);
    void CreditBot(int killerSlot, int victimKills);
    engine::Routine SetFalse(Fighter bot);
    engine::Routine KillAnimation();
    void PauseGameForKillAnimation();

    // Room for the longest feed line two names make, so that a knock-out writes it without allocating.
    static constexpr size_t kLineRoom = 128;

    GameManagerT<Family>& match;
    // The feed line of the latest knock-out.
    std::string line;
    // Where a faller meets the sea; found when the first one falls.
    engine::Ref<WaterSplashes> splashes;
    // Kill freezes under way (a second knock-out may start one before the first ends).
    int freezes = 0;
};
