// services/MusicOnOff.cpp: binding the button.
#include "services/MusicOnOff.h"

#include "engine/ui.h"

#include "services/MyLeaderboard.h"

void MusicOnOff::Start() {
    if (auto* button = GetComponent<engine::Button>()) {
        button->onClick.AddListener([this] { ShowLeaderBoard(); });
    }
}

void MusicOnOff::ShowLeaderBoard() {
    MyLeaderboard::ShowLeaderboard();
}
