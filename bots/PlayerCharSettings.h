// bots/PlayerCharSettings.h: dresses the player: at arena start it hangs the chosen character's model
// under the player (it becomes the player's last child) and hands it to the match controller.
#pragma once

#include "engine/scene.h"

#include "game/Family.h"

template <class Family>
class PlayerCharSettingsT : public engine::Component {
public:
    void Fields(engine::FieldWriter& out) const override { out.Field("modelIndex", modelIndex); }

protected:
    void Start() override;

private:
    int modelIndex = 0;
};

class PlayerCharSettings final : public PlayerCharSettingsT<Family0> {};
