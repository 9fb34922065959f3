// bots/PlayerCharSettings.cpp: the player's model.
#include "bots/PlayerCharSettings.h"

#include "engine/log.h"

#include "bots/CharacterManager.h"
#include "game/MatchState.h"

template <class Family>
void PlayerCharSettingsT<Family>::Start() {
    CharacterManager* characters = CharacterManager::Instance;
    if (!characters || characters->characters.empty()) {
        engine::Log::Write("PlayerCharSettings: no characters to dress the player with");
        return;
    }
    modelIndex = characters->CurrentCharacterIndex();
    if (modelIndex < 0 || modelIndex >= static_cast<int>(characters->characters.size())) {
        modelIndex = 0;
    }
    engine::GameObject& model = scene().Instantiate(*characters->characters[static_cast<size_t>(modelIndex)]);
    model.transform().SetParent(&transform(), true);
    model.transform().SetLocalPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    model.transform().SetLocalScale(glm::vec3(1.0f));
    if (auto* manager = MatchStateT<Family>::FindByTag(scene())) {
        manager->PlayerModel = &model;
    }
    if constexpr (kIsPlain<Family>) {
        engine::Log::Line("PlayerCharSettings : ", modelIndex);
    }
}

template class PlayerCharSettingsT<Family0>;
