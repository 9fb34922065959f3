// combat/BoosterGenerator.cpp: the pickup spawner.
#include "combat/BoosterGenerator.h"

#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scene_runtime.h"
#include "engine/ui.h"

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
    // Each label made ahead joins the labels' folder when its pickup lands: room for them all there now.
    if (engine::GameObject* labels = scene().FindWithTag("emptyBoosterItem")) {
        engine::Transform& folder = labels->transform();
        folder.ReserveChildren(static_cast<size_t>(folder.childCount() + mLabelsAhead));
    }
}

namespace {
// A text is parsed for drawing at its first frame on screen: for a label made ahead, that is now.
void ParseTexts(engine::GameObject& tree) {
    if (const auto* text = tree.GetComponent<engine::Text>()) {
        text->runs();
    }
    for (int i = 0; i < tree.transform().childCount(); ++i) {
        ParseTexts(tree.transform().GetChild(i).gameObject());
    }
}
} // namespace

template <class Family>
void BoosterGeneratorT<Family>::MakePickupsAhead(int perKind) {
    engine::Scene& scene = this->scene();
    scene.BeginMadeAhead();
    // Never put to use itself: what it holds leaves it for the root as it comes into play.
    engine::GameObject& holder = scene.CreateObject("PickupsMadeAhead");
    MakeAhead(waterRangeBoosterPrefab, perKind, holder.transform(), mWaterAhead);
    MakeAhead(speedBoosterPrefab, perKind, holder.transform(), mSpeedAhead);
    scene.EndMadeAhead();
}

template <class Family>
void BoosterGeneratorT<Family>::MakeAhead(const engine::Template* prefab, int count,
                                          engine::Transform& holder, MadeAhead& stock) {
    if (!prefab || count <= 0) {
        return;
    }
    stock.pickups.reserve(stock.pickups.size() + static_cast<size_t>(count));
    stock.labels.reserve(stock.labels.size() + static_cast<size_t>(count));
    engine::PhysicsWorld& physics = this->runtime().template Get<engine::PhysicsWorld>();
    for (int i = 0; i < count; ++i) {
        engine::GameObject& pickup = scene().InstantiateInactive(*prefab, holder);
        // Its Bullet objects wait in the world too, so that its drop allocates nothing.
        physics.ReserveFor(pickup);
        engine::GameObject* label = nullptr;
        if (auto* text = pickup.GetComponent<BoosterText>(); text && text->labelPrefab()) {
            label = &scene().InstantiateInactive(*text->labelPrefab(), holder);
            ParseTexts(*label);
            ++mLabelsAhead;
        }
        stock.pickups.emplace_back(&pickup);
        stock.labels.emplace_back(label);
    }
}

template <class Family>
engine::GameObject* BoosterGeneratorT<Family>::TakeMadeAhead(MadeAhead& stock) {
    while (stock.next < stock.pickups.size()) {
        const size_t taken = stock.next++;
        engine::GameObject* pickup = stock.pickups[taken].Get();
        if (!pickup) {
            continue;
        }
        // Where a drop's new pickup would be: at the root, created now, awake and active.
        pickup->transform().SetParent(nullptr, false);
        scene().PutToUse(*pickup, true);
        pickup->SetActive(true);
        if (engine::GameObject* label = stock.labels[taken].Get()) {
            if (auto* text = pickup->GetComponent<BoosterText>()) {
                text->UseMadeAheadLabel(*label);
            }
        }
        return pickup;
    }
    return nullptr;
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
    Drop(waterRangeBoosterPrefab, BoosterSpawnPoints, keys::kWaterBoosterCount, waterBoosterCount,
         mWaterAhead);
}

template <class Family>
void BoosterGeneratorT<Family>::GenerateSpeedBooster() {
    Drop(speedBoosterPrefab, SpeedBoosterSpawnPoints, keys::kSpeedBoosterCount, speedBoosterCount,
         mSpeedAhead);
}

template <class Family>
void BoosterGeneratorT<Family>::Drop(const engine::Template* prefab, const std::vector<glm::vec3>& points,
                                     const char* countKey, int& count, MadeAhead& stock) {
    if (!prefab || points.empty()) {
        return;
    }
    count = engine::PlayerPrefs::GetInt(countKey) + 1;
    engine::PlayerPrefs::SetInt(countKey, count);
    spawnPointIndex = runtime().random.Range(0, static_cast<int>(points.size()));
    const glm::vec3& point = points[static_cast<size_t>(spawnPointIndex)];
    engine::GameObject* madeAhead = TakeMadeAhead(stock);
    engine::GameObject& pickup = madeAhead ? *madeAhead : scene().Instantiate(*prefab);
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
