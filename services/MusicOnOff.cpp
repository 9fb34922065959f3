// services/MusicOnOff.cpp: binding the button.
#include "services/MusicOnOff.h"

#include "engine/ui.h"

#include "services/MyLeaderboard.h"

// Bound when the button first shows, not a frame later: a tap the moment the settings open must count.
void MusicOnOff::Awake() {
    if (auto* button = GetComponent<engine::Button>()) {
        button->onClick.AddListener([this] { ShowLeaderBoard(); });
    }
}

void MusicOnOff::ShowLeaderBoard() {
    MyLeaderboard::ShowLeaderboard();
}
