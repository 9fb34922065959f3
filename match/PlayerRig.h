// match/PlayerRig.h: the named parts of the player's rig. The rig's last children, in order, are the
// level-up effect, the win camera point and the model (added last, when the look is chosen).
#pragma once

#include "engine/scene.h"

namespace player_rig {

inline engine::GameObject* FromEnd(engine::GameObject* player, int place) {
    if (!player || player->transform().childCount() < place) {
        return nullptr;
    }
    engine::Transform& rig = player->transform();
    return &rig.GetChild(rig.childCount() - place).gameObject();
}

inline engine::GameObject* Model(engine::GameObject* player) {
    return FromEnd(player, 1);
}
inline engine::GameObject* WinCameraPoint(engine::GameObject* player) {
    return FromEnd(player, 2);
}
inline engine::GameObject* LevelUp(engine::GameObject* player) {
    return FromEnd(player, 3);
}

} // namespace player_rig
