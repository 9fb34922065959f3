// game/PlayerFlags.h: the flag holder: the player's flag pictures for the whole run of the game.
//
// It sits below every game folder: the player's movement (combat/) reads the flag for its name panel and
// the process objects (content/) create the holder.
#pragma once

#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui.h"

#include <vector>

class PlayerFlags final : public engine::Component {
public:
    // The first holder to wake; it survives scene loads.
    static inline PlayerFlags* Instance = nullptr;
    // Indexed by the int preference "playerFlag".
    std::vector<engine::Sprite> playerFlags;

    // The player's flag: entry "playerFlag" of the holder's pictures, or none if there is no holder.
    static engine::Sprite PlayerFlag() {
        if (!Instance) {
            return {};
        }
        const int index = engine::PlayerPrefs::GetInt("playerFlag");
        return index >= 0 && index < static_cast<int>(Instance->playerFlags.size())
                   ? Instance->playerFlags[static_cast<size_t>(index)]
                   : engine::Sprite();
    }

    void Fields(engine::FieldWriter& out) const override {
        out.Field("playerFlags", static_cast<int>(playerFlags.size()));
    }

protected:
    void Awake() override {
        if (Instance && Instance != this) {
            FirstRunFlag();
            scene().DestroyImmediate(gameObject());
            return;
        }
        Instance = this;
        scene().DontDestroyOnLoad(gameObject());
        FirstRunFlag();
    }
    void OnDestroy() override {
        if (Instance == this) {
            Instance = nullptr;
        }
    }

private:
    // Every player carries flag 21; nothing changes the key after its first write.
    static void FirstRunFlag() {
        if (!engine::PlayerPrefs::HasKey("playerFlag")) {
            engine::PlayerPrefs::SetInt("playerFlag", 21);
        }
    }
};
