// match/MatchRoster.h: the lobby of bots in a match: it creates each bot in its slot with a look, a name
// and flag to match, the level's sight and the kills the slot starts with, and it stops, holds, resumes
// and resets the whole lobby for the rest of the controller.
#pragma once

#include "engine/scene.h"

#include "game/Family.h"

#include <glm/glm.hpp>

#include <numeric>
#include <vector>

template <class Family>
class GameManagerT;

// Where the controller's bots come from: one template, one list of places and a count for the whole arena.
template <class Family, bool = kHasRegions<Family>>
struct LobbyWiring {
    int numberOfSpawners = 0;
    const engine::Template* spawnerPrefab = nullptr;
    std::vector<glm::vec3> spawnPoints;

    // How many bots the match holds.
    int BotCount() const { return numberOfSpawners; }
};

// One region's spawn points: its bot k starts at point k.
struct SpawnPoint {
    std::vector<glm::vec3> spawnPoints;
};

// In an arena divided into regions, each region has its own count, template and places. The slots are
// handed out region by region, so region 0's bots hold the first slots.
template <class Family>
struct LobbyWiring<Family, true> {
    std::vector<int> numberOfSpawners;
    std::vector<const engine::Template*> spawnerPrefab;
    std::vector<SpawnPoint> spawnPoints;
    // The sum of numberOfSpawners, taken at the controller's start.
    int totalBotsCount = 0;
    // The next free slot while the lobby is created.
    int botIndex = 0;

    int BotCount() const { return totalBotsCount; }
    void SumBots() { totalBotsCount = std::accumulate(numberOfSpawners.begin(), numberOfSpawners.end(), 0); }
};

template <class Family>
class MatchRoster {
public:
    explicit MatchRoster(GameManagerT<Family>& match)
        : match(match) {}

    // The looks bots may wear this match: every bot model but the one sharing the player's tag.
    void PickBotLooks();
    // Creates the whole lobby: slot by slot, or in an arena of regions region by region.
    void CreateLobby();
    void CreateSpawner(int index) requires(!kHasRegions<Family>);
    void CreateSpawner(int index, int regionID) requires kHasRegions<Family>;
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
    void ResetForReplay() requires(!kHasRegions<Family>);
    // Every bot's path-finding agent on or off (arenas whose bots walk paths).
    void SwitchAgents(bool on);
    // Every bot's model animation at `animationSpeed` and its agent on or off, the bodies untouched.
    void HoldWalkers(float animationSpeed, bool agentsOn);
    // Updates allbotsAreDead: true once no bot is active.
    void RefreshBotsAlive();

private:
    // The bot of `slot`, made from `prefab` at `place`: its look, name and flag, sight and starting kills.
    engine::GameObject& Spawn(int slot, const engine::Template& prefab, const glm::vec3& place);
    void MakeRoomForPatrolPoints(engine::GameObject& bot);

    GameManagerT<Family>& match;
};
