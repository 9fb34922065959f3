// screens/MedalPanels.cpp: the medal panel holder and the home button.
#include "screens/MedalPanels.h"

#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "game/SavedProgress.h"

void MedalPanels::Awake() {
    if (Instance && Instance != this) {
        scene().DestroyImmediate(gameObject());
        return;
    }
    Instance = this;
    scene().DontDestroyOnLoad(gameObject());
    if (!engine::PlayerPrefs::HasKey(keys::kMedal)) {
        engine::PlayerPrefs::SetInt(keys::kMedal, 0);
    }
    if (!engine::PlayerPrefs::HasKey(keys::kDegree)) {
        engine::PlayerPrefs::SetInt(keys::kDegree, -1);
    }
}

void MedalPanels::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void HomeButtonScript::Awake() {
    Bind();
}

void HomeButtonScript::Bind() {
    if (mBound) {
        return;
    }
    if (!btn) {
        btn = GetComponent<engine::Button>();
    }
    if (btn) {
        btn->onClick.AddListener([this] { GoHome(); });
        mBound = true;
    }
}

void HomeButtonScript::GoHome() {
    // A home press from the pause menu must not carry the frozen time into the menu.
    runtime().time.SetTimeScale(1.0f);
    engine::PlayerPrefs::SetInt(keys::kHomeButtonClicked, 1);
    runtime().LoadScene(0);
}
