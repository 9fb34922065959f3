// combat/BoosterGenerator.cpp: the pickup spawner.
#include "combat/BoosterGenerator.h"

#include "engine/prefs.h"
#include "engine/scene_runtime.h"

#include "combat/BoosterText.h"
#include "game/SavedProgress.h"

namespace {
constexpr float kTickSeconds = 5.0f;
// A kind is dropped only while at most this many of it lie in the arena.
constexpr int kMostLyingBeforeDrop = 1;
} // namespace

template <class Family>
void BoosterGeneratorT<Family>::Start() {
    waterOrSpeed = runtime().random.Range(0, 2);
    manager = MatchStateT<Family>::FindByTag(scene());
    engine::PlayerPrefs::SetInt(keys::kWaterBoosterCount, 0);
    engine::PlayerPrefs::SetInt(keys::kSpeedBoosterCount, 0);
    waterBoosterCount = 0;
    speedBoosterCount = 0;
}

template <class Family>
void BoosterGeneratorT<Family>::BoosterGeneratorEngine() {
    InvokeRepeating(
        "GenerateBooster", [this] { GenerateBooster(); }, kTickSeconds, kTickSeconds);
}

template <class Family>
void BoosterGeneratorT<Family>::GenerateBooster() {
    const bool playing = manager && manager->playing;
    // The kinds alternate tick by tick whether or not anything drops.
    if (waterOrSpeed == 1) {
        waterOrSpeed = 0;
        if (playing && engine::PlayerPrefs::GetInt(keys::kSpeedBoosterCount) <= kMostLyingBeforeDrop) {
            GenerateSpeedBooster();
        }
    } else {
        waterOrSpeed = 1;
        if (playing && engine::PlayerPrefs::GetInt(keys::kWaterBoosterCount) <= kMostLyingBeforeDrop) {
            GenerateWaterBooster();
        }
    }
}

template <class Family>
void BoosterGeneratorT<Family>::GenerateWaterBooster() {
    Drop(waterRangeBoosterPrefab, BoosterSpawnPoints, keys::kWaterBoosterCount, waterBoosterCount);
}

template <class Family>
void BoosterGeneratorT<Family>::GenerateSpeedBooster() {
    Drop(speedBoosterPrefab, SpeedBoosterSpawnPoints, keys::kSpeedBoosterCount, speedBoosterCount);
}

template <class Family>
void BoosterGeneratorT<Family>::Drop(const engine::Template* prefab, const std::vector<glm::vec3>& points,
                                     const char* countKey, int& count) {
    if (!prefab || points.empty()) {
        return;
    }
    count = engine::PlayerPrefs::GetInt(countKey) + 1;
    engine::PlayerPrefs::SetInt(countKey, count);
    spawnPointIndex = runtime().random.Range(0, static_cast<int>(points.size()));
    const glm::vec3& point = points[static_cast<size_t>(spawnPointIndex)];
    engine::GameObject& pickup = scene().Instantiate(*prefab);
    pickup.transform().SetPosition(glm::vec3(point.x, kPickupDropHeight<Family>, point.z));
    // The label is made at the pickup's first frame, by which time it carries this id.
    if (auto* text = pickup.GetComponent<BoosterText>()) {
        text->id = id;
    }
    ++id;
}

template <class Family>
void BoosterGeneratorT<Family>::ClearArena() {
    std::vector<engine::GameObject*> lying;
    for (const char* tag : {"waterRangeBooster", "speedUpBooster"}) {
        scene().FindGameObjectsWithTag(tag, lying);
        for (engine::GameObject* pickup : lying) {
            scene().Destroy(*pickup);
        }
    }
    if (engine::GameObject* labels = scene().FindWithTag("emptyBoosterItem")) {
        for (int i = 0; i < labels->transform().childCount(); ++i) {
            scene().Destroy(labels->transform().GetChild(i).gameObject());
        }
    }
    engine::PlayerPrefs::SetInt(keys::kWaterBoosterCount, 0);
    engine::PlayerPrefs::SetInt(keys::kSpeedBoosterCount, 0);
    waterBoosterCount = 0;
    speedBoosterCount = 0;
}

template <class Family>
void BoosterGeneratorT<Family>::Fields(engine::FieldWriter& out) const {
    // The other families gave the water pickup's template its older name.
    out.Field(kIsPlain<Family> ? "waterRangeBoosterPrefab" : "waterPowerBoosterPrefab",
              waterRangeBoosterPrefab ? waterRangeBoosterPrefab->name() : "");
    out.Field("speedBoosterPrefab", speedBoosterPrefab ? speedBoosterPrefab->name() : "");
    out.Field("BoosterSpawnPoints", BoosterSpawnPoints);
    out.Field("SpeedBoosterSpawnPoints", SpeedBoosterSpawnPoints);
}

template class BoosterGeneratorT<Family0>;
template class BoosterGeneratorT<Family1>;
template class BoosterGeneratorT<Family2>;
