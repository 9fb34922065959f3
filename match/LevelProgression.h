// match/LevelProgression.h: which levels advance the rank or send an analytics milestone, and which arena
// scene comes next. Level n is played in scene n; from level 180 on the arenas repeat at random from
// scenes 30 to 179 while the level number keeps counting.
#pragma once

#include "engine/random.h"

inline constexpr int kLastArenaScene = 180;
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
