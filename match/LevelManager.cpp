// match/LevelManager.cpp: the loader.
#include "match/LevelManager.h"

#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "game/SavedProgress.h"

#include <algorithm>

void LevelManager::Start() {
    if (engine::PlayerPrefs::HasKey(keys::kLevel)) {
        // The cap limits only the scene that opens: a saved level of 45 loads scene 30, and the
        // stored 45 stays untouched.
        lastLevelPlayed = std::min(engine::PlayerPrefs::GetInt(keys::kLevel), 30);
    } else {
        engine::PlayerPrefs::SetInt(keys::kLevel, 1);
        lastLevelPlayed = 1;
    }
    runtime().LoadScene(lastLevelPlayed);
}
