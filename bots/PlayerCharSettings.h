// bots/PlayerCharSettings.h: dresses the player: at arena start it hangs the chosen character's model
// under the player (it becomes the player's last child) and hands it to the match controller.
#pragma once

#include "engine/scene.h"

#include "game/Family.h"

template <class Family>
class PlayerCharSettingsT : public engine::Component {
public:
    // Changes the look to character `index` (of the character list, wrapping): the chosen character
    // becomes this one, the old model goes and the new one hangs as the player's last child. Nothing
    // changes when the player already wears it.
    void Dress(int index);
    void Fields(engine::FieldWriter& out) const override { out.Field("modelIndex", modelIndex); }

protected:
    void Start() override;

private:
    // Hangs character `modelIndex`'s model under the player and hands it to the match controller.
    void PutOnModel();

    int modelIndex = 0;
    engine::Ref<engine::GameObject> model;
};

class PlayerCharSettings final : public PlayerCharSettingsT<Family0> {};
class PlayerCharSettings1 final : public PlayerCharSettingsT<Family1> {};
class PlayerCharSettings2 final : public PlayerCharSettingsT<Family2> {};
