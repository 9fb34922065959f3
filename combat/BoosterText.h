// combat/BoosterText.h: pickups and their floating labels.
//
// SpeedText and WaterRangeText sit on the two pickups: at start each creates its label on the in-match
// canvas (under the object tagged "emptyBoosterItem") and keeps it above the pickup on screen every frame.
// DestroyBooster marks a label with its pickup's id, so whoever takes the pickup removes exactly its label.
// DestoyAfter5Sec offers the same DestroyObject for any object it is put on.
#pragma once

#include "engine/object.h"
#include "engine/scene.h"

#include "combat/ScreenLabel.h"

class BoosterText : public engine::Component {
public:
    // The pickup's id, set by the booster spawner.
    int id = 0;

    const engine::Template* labelPrefab() const { return mLabelPrefab; }
    // A label made ahead from labelPrefab (not yet in use), to be put to use at start instead of a new one.
    void UseMadeAheadLabel(engine::GameObject& label) { mMadeAheadLabel = &label; }

protected:
    void Start() override;
    void Update() override;

    const engine::Template* mLabelPrefab = nullptr;
    engine::Ref<engine::GameObject> mLabel;
    engine::Ref<engine::GameObject> emptyBoosterItem;
    ScreenLabelPlacement mPlacement;

private:
    // The label a new one would be: made ahead, else built now.
    engine::GameObject& MakeLabel(const glm::vec3& position);

    engine::Ref<engine::GameObject> mMadeAheadLabel;
};

// On the speed pickup.
class SpeedText final : public BoosterText {
public:
    const engine::Template*& speedBoosterTextPrefab = mLabelPrefab;
    engine::Ref<engine::GameObject>& newSpeedText = mLabel;
    void Fields(engine::FieldWriter& out) const override;
};

// On the water-range pickup.
class WaterRangeText final : public BoosterText {
public:
    const engine::Template*& waterRangeBoosterTextPrefab = mLabelPrefab;
    engine::Ref<engine::GameObject>& newWaterRangeText = mLabel;
    void Fields(engine::FieldWriter& out) const override;
};

// On a pickup label: the id of its pickup.
class DestroyBooster final : public engine::Component {
public:
    int id = 0;
    void DestroyObject() { scene().Destroy(gameObject()); }
    void Fields(engine::FieldWriter& out) const override { out.Field("id", id); }
};

class DestoyAfter5Sec final : public engine::Component {
public:
    void DestroyObject() { scene().Destroy(gameObject()); }
};

// The id a pickup carries on its label component, or -1 for an object that is no pickup.
int PickupId(const engine::GameObject& pickup);
