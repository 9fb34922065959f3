// bots/PlayerCharSettings.cpp: the player's model.
#include "bots/PlayerCharSettings.h"

#include "engine/log.h"

#include "bots/CharacterManager.h"
#include "game/MatchState.h"

// Dresses the player from the stored choice at start and lets Dress change the look later. Both
// settle modelIndex first and then call PutOnModel, which indexes the character list unchecked; a
// new caller must likewise make sure that the manager exists and the index is in range.
template <class Family>
void PlayerCharSettingsT<Family>::Start() {
    CharacterManager* characters = CharacterManager::Instance;
    if (!characters || characters->characters.empty()) {
        engine::Log::Write("PlayerCharSettings: no characters to dress the player with");
        return;
    }
    modelIndex = characters->CurrentCharacterIndex();
    // A stored index outside the list falls back to character 0 for the model; the preference
    // itself is not rewritten.
    if (modelIndex < 0 || modelIndex >= static_cast<int>(characters->characters.size())) {
        modelIndex = 0;
    }
    PutOnModel();
    if constexpr (kIsPlain<Family>) {
        engine::Log::Line("PlayerCharSettings : ", modelIndex);
    }
}

template <class Family>
void PlayerCharSettingsT<Family>::Dress(int index) {
    CharacterManager* characters = CharacterManager::Instance;
    if (!characters || characters->characters.empty()) {
        return;
    }
    const int count = static_cast<int>(characters->characters.size());
    // The second step lifts negative remainders: with 5 characters, -1 becomes (-1 + 5) % 5 = 4,
    // and 7 becomes (2 + 5) % 5 = 2.
    const int wanted = ((index % count) + count) % count;
    // modelIndex is 0 before anything is worn, so the index alone cannot show that the player
    // already has this model.
    if (wanted == modelIndex && model) {
        return;
    }
    characters->SetCurrentCharacterIndex(wanted);
    modelIndex = wanted;
    if (model) {
        // Out of the rig at once, so the new model is the player's last child from this frame on.
        model->transform().SetParent(nullptr, true);
        scene().Destroy(*model);
    }
    PutOnModel();
}

template <class Family>
void PlayerCharSettingsT<Family>::PutOnModel() {
    engine::GameObject& worn =
        scene().Instantiate(*CharacterManager::Instance->characters[static_cast<size_t>(modelIndex)]);
    worn.transform().SetParent(&transform(), true);
    // Set after the parenting, so both values are relative to the player and the model follows the
    // player's scale.
    worn.transform().SetLocalPosition(glm::vec3(0.0f, -0.5f, 0.0f));
    worn.transform().SetLocalScale(glm::vec3(1.0f));
    model = &worn;
    // Runs on every change of look, so the match controller does not keep the model that Dress has
    // just removed.
    if (auto* manager = MatchStateT<Family>::FindByTag(scene())) {
        manager->PlayerModel = &worn;
    }
}

template class PlayerCharSettingsT<Family0>;
template class PlayerCharSettingsT<Family1>;
template class PlayerCharSettingsT<Family2>;
