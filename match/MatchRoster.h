// match/MatchRoster.h: the lobby of bots in a match: it creates each bot in its slot with a look, a name
// and flag to match, the level's sight and the kills the slot starts with, and it stops, holds, resumes
// and resets the whole lobby for the rest of the controller.
#pragma once

#include "engine/scene.h"

template <class Family>
class GameManagerT;

template <class Family>
class MatchRoster {
public:
    explicit MatchRoster(GameManagerT<Family>& match)
        : match(match) {}

    // The looks bots may wear this match: every bot model but the one sharing the player's tag.
    void PickBotLooks();
    void CreateSpawner(int index);
    void SetFieldOfView(engine::GameObject& bot) const;
    void SetBotPower(engine::GameObject& bot) const;
    engine::GameObject* BotModel(engine::GameObject& bot) const;

    // Every bot's model runs.
    void PlayRunAnimations();
    // Stops every bot where it is, its model's animation at `animationSpeed` (0 frozen, 1 running).
    void HoldBots(float animationSpeed);
    // Legs (and with `stopGuns` guns) off and each velocity zeroed, recorded first with `record`.
    void FreezeBots(bool stopGuns, bool record = true);
    // Guns back on, legs left as they are.
    void RestartGuns();
    // The way back from FreezeBots: legs and guns on, the recorded velocities, models running.
    void ResumeBots();
    // Legs back on after madness, for a revival.
    void ReleaseBotLegs();
    // Legs and guns on, for a replay or a revival.
    void EnableBots();
    void ReleaseBots() { EnableBots(); }
    // Every slot back at its spawn point with the strength a match starts with.
    void ResetForReplay();
    // Every bot's path-finding agent on or off (arenas whose bots walk paths).
    void SwitchAgents(bool on);
    // Every bot's model animation at `animationSpeed` and its agent on or off, the bodies untouched.
    void HoldWalkers(float animationSpeed, bool agentsOn);
    // Updates allbotsAreDead: true once no bot is active.
    void RefreshBotsAlive();

private:
    GameManagerT<Family>& match;
};
