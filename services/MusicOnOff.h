// services/MusicOnOff.h: the menu button that opens the leaderboards screen (its name is kept as given).
#pragma once

#include "engine/scene.h"

class MusicOnOff final : public engine::Component {
public:
    void ShowLeaderBoard();

protected:
    void Awake() override;
};
