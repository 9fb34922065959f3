// combat/Pickups.h: how any fighter takes a pickup (player and bots, speed and water alike), and the
// booster look it wears while the pickup runs.
#pragma once

#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/routine.h"
#include "engine/scene.h"

#include "combat/BoosterText.h"
#include "game/CoroutineExtensions.h"
#include "game/SavedProgress.h"
#include "services/GameSounds.h"
#include "services/Vibration.h"

#include <vector>

// Reads the kind's arena count, restarts the taker's booster routine through its handle, removes the
// pickup's label (the one with the same id) and the pickup, and stores the count minus one. A pickup whose
// label is already gone is still taken.
template <class Taker>
void TakePickup(Taker& taker, engine::GameObject& pickup, const char* countKey, int& workingCopy,
                engine::Routine boost, engine::RoutineHandle& handle) {
    workingCopy = engine::PlayerPrefs::GetInt(countKey);
    CoroutineExtensions::RestartCoroutine(&taker, std::move(boost), handle);
    const int id = PickupId(pickup);
    engine::Scene& scene = taker.scene();
    if (engine::GameObject* labels = scene.FindWithTag("emptyBoosterItem")) {
        engine::Transform& container = labels->transform();
        for (int i = 0; i < container.childCount(); ++i) {
            engine::GameObject& label = container.GetChild(i).gameObject();
            if (const auto* marker = label.GetComponent<DestroyBooster>(); marker && marker->id == id) {
                scene.Destroy(label);
            }
        }
    }
    GameSounds::Of(taker.runtime()).Play(Cue::Pickup, pickup.transform().position());
    scene.Destroy(pickup);
    workingCopy -= 1;
    engine::PlayerPrefs::SetInt(countKey, workingCopy);
}

// A booster's look on its fighter: the ring around it and the ring's effect. Missing parts are skipped.
inline void ShowBoosterLook(engine::GameObject* ring, engine::ParticleSystem* effect) {
    if (ring) {
        ring->SetActive(true);
    }
    if (effect) {
        effect->Play();
    }
}

inline void HideBoosterLook(engine::GameObject* ring, engine::ParticleSystem* effect) {
    if (effect) {
        effect->Stop();
    }
    if (ring) {
        ring->SetActive(false);
    }
}

// A booster ring keeps its size on screen while its fighter grows under it.
inline void KeepRingSize(engine::GameObject* ring, float rate) {
    if (ring) {
        ring->transform().SetLocalScale(ring->transform().localScale() * rate);
    }
}

// The short rumble of boosters and of the player's fall, when the player has rumble on.
inline void HapticPulse() {
    if (engine::PlayerPrefs::GetInt(keys::kHaptic) == 1) {
        Vibration::Vibrate(2);
    }
}
