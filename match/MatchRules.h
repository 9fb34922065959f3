// match/MatchRules.h: the few points where the arena families' matches differ. The match controller's
// parts read these and nothing else about their family, so a family is its rules, not a copy of the
// controller. Every family gets its own specialisation; one without rules does not compile.
#pragma once

#include "game/Family.h"

template <class Family>
struct MatchRules;

template <>
struct MatchRules<Family0> {
    // The joined feed: the wait after each bot's line, and after the player's own line.
    static constexpr float kFeedWait = 0.18f;
    static constexpr float kFeedPlayerWait = 0.15f;
    // The camera follows from the countdown's start, so it is behind the player when play begins.
    static constexpr bool kCameraFollowsFromCountdown = true;
    // How fast the camera eases back as the player grows (units per second along (0, 1, -1)).
    static constexpr float kCameraEaseRate = 10.0f;
    // A bot's model: the child added at creation after the bot template's own children.
    static constexpr int kBotModelChild = 3;
    // The kill freeze stops the bots and zeroes their bodies, and the resume after it sets them going.
    static constexpr bool kKillFreezeHoldsBots = true;
    // A resume sends every bot to a fresh wander point rather than the one it was heading for.
    static constexpr bool kResumeDrawsNewTargets = true;
    // The fall saves the store at once, before the fall's own changes.
    static constexpr bool kFallSavesFirst = true;
    // The bots walk with path-finding agents, which the player's fall and the kill freeze switch off.
    static constexpr bool kBotsWalkOnPaths = false;
    // An arrival by going on to the next level opens the pre-match menu at once rather than through the
    // routing routine (which a fresh arrival takes).
    static constexpr bool kNextLevelRoutes = false;
};

// The arenas divided into regions: a quicker feed, the camera waits for play, the lobby is neither stopped
// nor zeroed by the kill freeze and keeps its wander targets on the resume, the fall saves last, and every
// arrival goes through the routing routine. Their bot template has one more child (the transport effect)
// before the model.
template <>
struct MatchRules<Family1> {
    static constexpr float kFeedWait = 0.15f;
    static constexpr float kFeedPlayerWait = 0.15f;
    static constexpr bool kCameraFollowsFromCountdown = false;
    static constexpr float kCameraEaseRate = MatchRules<Family0>::kCameraEaseRate;
    static constexpr int kBotModelChild = 4;
    static constexpr bool kKillFreezeHoldsBots = false;
    static constexpr bool kResumeDrawsNewTargets = false;
    static constexpr bool kFallSavesFirst = false;
    static constexpr bool kBotsWalkOnPaths = false;
    static constexpr bool kNextLevelRoutes = true;
};

// The arenas whose floors fall away: the bots walk paths, so the camera eases slower, and the kill freeze
// stops their agents and animations instead of their bodies.
template <>
struct MatchRules<Family2> {
    static constexpr float kFeedWait = MatchRules<Family0>::kFeedWait;
    static constexpr float kFeedPlayerWait = MatchRules<Family0>::kFeedPlayerWait;
    static constexpr bool kCameraFollowsFromCountdown = true;
    static constexpr float kCameraEaseRate = 5.0f;
    static constexpr int kBotModelChild = MatchRules<Family0>::kBotModelChild;
    // At the start the models' animations stop and the agents go off, the velocities untouched; at the
    // end the animations run and the agents come back on.
    static constexpr bool kKillFreezeHoldsBots = false;
    static constexpr bool kResumeDrawsNewTargets = true;
    static constexpr bool kFallSavesFirst = true;
    static constexpr bool kBotsWalkOnPaths = true;
    static constexpr bool kNextLevelRoutes = false;
};
