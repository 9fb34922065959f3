// game/LevelProgression.h: which levels advance the rank or send an analytics milestone, and which arena
// scene comes next. Level n is played in scene n; from level 180 on the arenas repeat at random from
// scenes 30 to 179 while the level number keeps counting.
#pragma once

#include "engine/random.h"

// Arena scenes are 1..kArenaCount; scene 0 is the main menu.
inline constexpr int kArenaCount = 180;
inline constexpr int kFirstRepeatScene = 30;
inline constexpr int kLastRepeatScene = 179;

// Level 1 and every level divisible by 4.
inline bool IsMedalLevel(int level) {
    return level == 1 || level % 4 == 0;
}

// 1, 2, 3, 4, 5, 10, 15, 20, 30, 50, 100 and 200.
bool IsMilestoneLevel(int level);

// The scene after winning `level` in scene `currentScene`: a random repeat once the level is 180 or more.
int NextLevelScene(int level, int currentScene, engine::Random& random);

// The scene a saved level opens from the menu: above 180 a random repeat, otherwise its own scene.
int SceneForSavedLevel(int savedLevel, engine::Random& random);

// A saved level as the game may use it: levels start at 1, so a stored 0, a negative number or a text
// (read as 0) is level 1. Anything else would open the menu (scene 0) as an arena, over and over.
inline int PlayableLevel(int saved) {
    return saved < 1 ? 1 : saved;
}

// The bots' base water force at a level: 150 up to level 5, then 10 more every 5 levels, up to 240
// from level 46. The arenas give their bots this force, and the controller's SetBotPower sets it.
inline float BotWaterForceForLevel(int level) {
    const int band = level <= 1 ? 0 : (level - 1) / 5;
    return 150.0f + 10.0f * static_cast<float>(band < 9 ? band : 9);
}
