// game/LevelProgression.cpp: level and scene rules.
#include "game/LevelProgression.h"

#include <algorithm>
#include <array>

// Looks up milestone levels and picks the arena scene to play, drawing a random repeat once the
// arenas run out.
bool IsMilestoneLevel(int level) {
    constexpr std::array kMilestones = {1, 2, 3, 4, 5, 10, 15, 20, 30, 50, 100, 200};
    return std::find(kMilestones.begin(), kMilestones.end(), level) != kMilestones.end();
}

int NextLevelScene(int level, int currentScene, engine::Random& random) {
    // Winning level 180 must already repeat: currentScene + 1 would be 181, past the last arena.
    if (level >= kArenaCount) {
        return random.Range(kFirstRepeatScene, kLastRepeatScene + 1);
    }
    return currentScene + 1;
}

int SceneForSavedLevel(int savedLevel, engine::Random& random) {
    if (savedLevel > kArenaCount) {
        return random.Range(kFirstRepeatScene, kLastRepeatScene + 1);
    }
    return savedLevel;
}
